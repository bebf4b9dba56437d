#include "fhtool/ui/db_combo_box.h"

#include "fhtool/ui/db_combo_table.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <QLineEdit>

namespace quillet {
namespace {

constexpr std::string_view kExpressionError = "EXPRESSION ERROR";
constexpr std::string_view kNoExpression = "NULL XPR";

std::string CutAndTrim(std::string_view value)
{
    return std::string(Trim(CutToBytes(value, TComboBoxDB::kTextLimit)));
}

} // namespace

TComboBoxDB::TComboBoxDB(QWidget* parent, TComboTable& table, std::string textExpression, std::string tagName,
                         std::string listExpression, int textLimit)
    : TComboBoxDB(parent, nullptr, &table, std::move(textExpression), std::move(tagName), std::move(listExpression),
                  textLimit)
{
}

TComboBoxDB::TComboBoxDB(QWidget* parent, Data4& table, std::string textExpression, std::string tagName,
                         std::string listExpression, int textLimit)
    : TComboBoxDB(parent, std::make_unique<TData4ComboTable>(table), nullptr, std::move(textExpression),
                  std::move(tagName), std::move(listExpression), textLimit)
{
}

TComboBoxDB::TComboBoxDB(QWidget* parent, std::unique_ptr<TComboTable> ownTable, TComboTable* table,
                         std::string textExpression, std::string tagName, std::string listExpression, int textLimit)
    : QComboBox(parent),
      ownTable_(std::move(ownTable)),
      table_(ownTable_ ? *ownTable_ : *table),
      textExpression_(std::move(textExpression)),
      tagName_(std::move(tagName)),
      listExpression_(std::move(listExpression))
{
    if (textLimit > 0) {
        setEditable(true);
        setInsertPolicy(NoInsert);
        lineEdit()->setMaxLength(textLimit);
    }
}

TComboBoxDB::~TComboBoxDB() = default;

int TComboBoxDB::Fill(std::string_view key, std::string_view expression)
{
    key_ = std::string(key);
    parsed_.reset();
    const std::string_view chosen = Trim(expression).empty() ? std::string_view(listExpression_) : Trim(expression);
    parsed_ = table_.ParseExpression(chosen);
    clear();
    table_.SelectTag(tagName_);
    if (table_.SeekInTag(key_)) {
        do {
            if (!table_.KeyStartsWith(key_))
                break;
            addItem(ToQ(RecordText()), table_.GetRecordNumber());
        } while (table_.Skip());
    }
    setCurrentIndex(count() > 0 ? 0 : -1);
    return count();
}

std::string TComboBoxDB::RecordText()
{
    if (!parsed_)
        return std::string(kNoExpression);
    const std::optional<std::string> value = parsed_->Evaluate();
    return value ? CutAndTrim(*value) : std::string(kExpressionError);
}

int32_t TComboBoxDB::GetRecordNumberAt(int row) const
{
    if (row < 0)
        row = currentIndex();
    return row < 0 || row >= count() ? -1 : itemData(row).toInt();
}

int32_t TComboBoxDB::GetCurrentRecordNumber() const
{
    return GetRecordNumberAt(currentIndex());
}

std::string TComboBoxDB::GetRowText(int row, std::string_view expression)
{
    const int32_t recordNumber = GetRecordNumberAt(row);
    if (recordNumber < 0 || !table_.Go(recordNumber))
        return {};
    const std::string_view chosen = Trim(expression).empty() ? std::string_view(textExpression_) : Trim(expression);
    const std::unique_ptr<TRecordExpression> parsed = table_.ParseExpression(chosen);
    const std::optional<std::string> value = parsed ? parsed->Evaluate() : std::nullopt;
    return value ? CutAndTrim(*value) : std::string();
}

void TComboBoxDB::SelectMatching(std::string_view text)
{
    setCurrentIndex(-1);
    for (int row = 0; row < count(); ++row) {
        if (GetRowText(row, textExpression_) == text) {
            setCurrentIndex(row);
            return;
        }
    }
}

bool TComboBoxDB::IsInRange(int32_t recordNumber)
{
    if (!table_.Go(recordNumber))
        return false;
    table_.SelectTag(tagName_);
    return table_.KeyStartsWith(key_);
}

int TComboBoxDB::EntryOf(int32_t recordNumber) const
{
    return findData(recordNumber);
}

int32_t TComboBoxDB::OnRecordAdded(int32_t recordNumber)
{
    if (IsInRange(recordNumber) && EntryOf(recordNumber) < 0)
        addItem(ToQ(RecordText()), recordNumber);
    return 1;
}

int32_t TComboBoxDB::OnRecordChanged(int32_t recordNumber)
{
    if (!IsInRange(recordNumber))
        return 1;
    if (const int entry = EntryOf(recordNumber); entry >= 0)
        setItemText(entry, ToQ(RecordText()));
    return 1;
}

int32_t TComboBoxDB::OnRecordDeleted(int32_t recordNumber)
{
    if (!IsInRange(recordNumber))
        return 1;
    if (const int entry = EntryOf(recordNumber); entry >= 0)
        removeItem(entry);
    return 1;
}

TRecordNoticeHandlers TComboBoxDB::NoticeHandlers()
{
    TRecordNoticeHandlers handlers;
    handlers.added = [this](int32_t id) { return OnRecordAdded(id); };
    handlers.changed = [this](int32_t id) { return OnRecordChanged(id); };
    handlers.removed = [this](int32_t id) { return OnRecordDeleted(id); };
    return handlers;
}

int32_t TComboBoxDB::HandleNotice(const TNotice& notice)
{
    return DispatchRecordNotice(notice, NoticeHandlers());
}

void TComboBoxDB::ListenForNotices(Audience audience)
{
    ListenForRecordNotices(*this, audience, NoticeHandlers());
}

} // namespace quillet
