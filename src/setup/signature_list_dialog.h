#pragma once

#include "services/ui/dialog.h"

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;

namespace quillet {

/// A signature as the list dialog edits it; a new one has the id 0 until it is saved.
struct TSignatureEntry {
    int32_t id = 0;
    std::string name;
    std::string text;

    bool operator==(const TSignatureEntry&) const = default;
};

/// Where the signatures are kept. Start-up hands the dialog one over the program's signature table.
class TSignatureSource {
public:
    virtual ~TSignatureSource() = default;
    virtual std::vector<TSignatureEntry> List() const = 0;
    /// Makes the kept signatures these: adds those with id 0, changes the others and removes the ones missing. A
    /// failure has been shown to the user and gives false.
    virtual bool Save(const std::vector<TSignatureEntry>& entries) = 0;
};

/// One signature's name and text.
class TSignatureEditDialog : public TDialog {
    Q_OBJECT

public:
    TSignatureEditDialog(QWidget* parent, const TSignatureEntry& entry);
    TSignatureEntry GetEntry() const;

private:
    TSignatureEntry entry_;
};

/// The signatures in a list, with Add, Edit and Delete; OK keeps the changes and Cancel drops them.
class TSignatureListDialog : public TDialog {
    Q_OBJECT

public:
    TSignatureListDialog(QWidget* parent, TSignatureSource& source);

    const std::vector<TSignatureEntry>& GetEntries() const { return entries_; }
    void accept() override;

private:
    void CmAdd();
    void CmEdit();
    void CmDelete();
    void Refill(int selected);

    TSignatureSource& source_;
    std::vector<TSignatureEntry> entries_;
    QListWidget* list_;
};

/// Runs the signature list on the parent; true when changes were saved.
bool RunSignatureListDialog(QWidget* parent, TSignatureSource& source);

} // namespace quillet
