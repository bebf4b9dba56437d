#pragma once

#include "fhtool/ui/record_notices.h"

#include <QComboBox>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

class Data4;

/// An expression of the table layer, bound to a table and evaluated on its current record.
class TRecordExpression {
public:
    virtual ~TRecordExpression() = default;
    /// The value as text; nothing when the evaluation yields no text.
    virtual std::optional<std::string> Evaluate() = 0;
};

/// What a database combo box reads of a table: records in the order of an index tag, and expressions on them.
class TComboTable {
public:
    virtual ~TComboTable() = default;

    /// Makes the tag the order of the moves below; false when the table has no such tag.
    virtual bool SelectTag(std::string_view tag) = 0;
    /// Stands on the first record whose key is at or after the key; false when there is none.
    virtual bool SeekInTag(std::string_view key) = 0;
    /// Whether the current record's key begins with the text; false when no record is current.
    virtual bool KeyStartsWith(std::string_view key) = 0;
    /// Steps to the next record in the tag's order; false past the last.
    virtual bool Skip() = 0;
    virtual int32_t GetRecordNumber() = 0;
    /// Reads a record by its number; false when there is none.
    virtual bool Go(int32_t recordNumber) = 0;
    /// Null when the text does not parse.
    virtual std::unique_ptr<TRecordExpression> ParseExpression(std::string_view text) = 0;
};

/// A combo box whose entries are the records of a table in one key range of an index tag: each entry shows an
/// expression evaluated on its record and keeps the record number. It follows the store's notices.
class TComboBoxDB : public QComboBox {
    Q_OBJECT

public:
    /// Record texts are cut to this many bytes.
    static constexpr size_t kTextLimit = 255;

    /// With a text limit above 0 the box can be typed in, up to that many characters. The table stays the caller's.
    TComboBoxDB(QWidget* parent, TComboTable& table, std::string textExpression, std::string tagName,
                std::string listExpression, int textLimit = 0);
    /// Over a table of the table layer, which stays the caller's and must stay open.
    TComboBoxDB(QWidget* parent, Data4& table, std::string textExpression, std::string tagName,
                std::string listExpression, int textLimit = 0);
    ~TComboBoxDB() override;

    /// Lists the records whose keys begin with the key, showing the expression (the list expression when it is
    /// empty); gives the number of entries.
    int Fill(std::string_view key, std::string_view expression = {});
    /// A negative row means the current entry; -1 outside the entries.
    int32_t GetRecordNumberAt(int row) const;
    int32_t GetCurrentRecordNumber() const;
    /// The expression (the text expression when empty) on the row's record; empty when it yields nothing.
    std::string GetRowText(int row, std::string_view expression = {});
    /// Selects the first entry whose text by the text expression is the text, and none when there is none.
    void SelectMatching(std::string_view text);

    // The store's notices, each with a record number; each gives 1.
    int32_t OnRecordAdded(int32_t recordNumber);
    int32_t OnRecordChanged(int32_t recordNumber);
    int32_t OnRecordDeleted(int32_t recordNumber);
    int32_t HandleNotice(const TNotice& notice);
    void ListenForNotices(Audience audience);

private:
    TComboBoxDB(QWidget* parent, std::unique_ptr<TComboTable> ownTable, TComboTable* table, std::string textExpression,
                std::string tagName, std::string listExpression, int textLimit);

    TRecordNoticeHandlers NoticeHandlers();
    /// The text of the current record by the parsed list expression.
    std::string RecordText();
    /// Reads the record and tells whether it lies in the box's key range.
    bool IsInRange(int32_t recordNumber);
    int EntryOf(int32_t recordNumber) const;

    std::unique_ptr<TComboTable> ownTable_;
    TComboTable& table_;
    std::string textExpression_;
    std::string tagName_;
    std::string listExpression_;
    std::unique_ptr<TRecordExpression> parsed_;
    std::string key_;
};

} // namespace quillet
