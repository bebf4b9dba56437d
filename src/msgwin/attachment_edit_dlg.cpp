/*
 * Edits a message's attachments through two modal dialogs: a list, and an entry form for one
 * attachment. The list works on the caller's attachments through a reference, while the form is
 * given a local object, so a cancelled form leaves the list unchanged. After each accepted change
 * the list box is refilled, which keeps row numbers equal to attachment indexes. In the form, the
 * file's extension drives the media type, and the media type decides which subtypes are offered.
 * The form's values reach the attachment when OK is accepted.
 */
#include "msgwin/attachment_edit_dlg.h"

#include "fhtool/ui/edit_box.h"
#include "mime/mime_object.h"
#include "msgwin/attachment_encoding_combo.h"
#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/ui/control_id.h"
#include "services/ui/dialog_controls.h"
#include "store/quil_message.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace quillet {
namespace {

constexpr int kAttachmentHelpTopic = 51;

// One subtype row for a media type. A null entry marks an unused slot, so code that walks the
// array has to stop at SubtypeCount before it reads the strings.
struct TFixedSubtype {
    const char* entry;
    const char* subtype;
    /// The file extension that chooses it.
    const char* extension;
};

// A media type as the user sees it (entry) and as it is stored in the attachment (type).
struct TMediaType {
    const char* entry;
    const char* type;
    std::array<TFixedSubtype, 2> subtypes;
};

// The order must match the enum MediaType, because a row of the type box is used directly as an
// index here: row 1 is Image and kImage. Application has no fixed subtypes, since FillSubtypes
// takes its rows from TMimeApplicationObject.
constexpr std::array<TMediaType, 4> kMediaTypes{{
    {"Application (Binary)", "application", {}},
    {"Image", "image", {{{"GIF", "gif", "GIF"}, {"JPEG", "jpeg", "JPG"}}}},
    {"Audio", "audio", {{{"Basic", "basic", "WAV"}}}},
    {"Video", "video", {{{"MPEG", "mpeg", "MPG"}}}},
}};

std::string ListLine(const TQuilAttachment& attachment)
{
    return attachment.description.empty() ? attachment.file : Concat(attachment.file, ", ", attachment.description);
}

// Counts the slots with an entry: 2 for Image, 1 for Audio and Video, 0 for Application. Callers
// use the count as an upper index, so the filled slots must come first in the array.
int SubtypeCount(const TMediaType& media)
{
    int count = 0;
    for (const TFixedSubtype& fixed : media.subtypes)
        count += fixed.entry ? 1 : 0;
    return count;
}

} // namespace

TAttachEditDlg::TAttachEditDlg(QWidget* parent, TQuilAttachments& attachments)
    : TDialog(parent, "Attachments"), attachments_(attachments), list_(new QListWidget)
{
    setObjectName(QStringLiteral("attachmentList"));
    SetHelpTopic(kAttachmentHelpTopic);
    list_->setObjectName(QStringLiteral("attachments"));
    list_->setMinimumSize(380, 160);
    SetControlId(*list_, kListId);
    auto* add = MakeControl<QPushButton>(nullptr, "&Add", kAddId, "add");
    auto* edit = MakeControl<QPushButton>(nullptr, "&Edit", kEditId, "edit");
    auto* remove = MakeControl<QPushButton>(nullptr, "&Remove", kRemoveId, "remove");
    add->setDefault(true);
    connect(add, &QPushButton::clicked, this, &TAttachEditDlg::CmAdd);
    connect(edit, &QPushButton::clicked, this, &TAttachEditDlg::CmEdit);
    connect(remove, &QPushButton::clicked, this, &TAttachEditDlg::CmRemove);
    // Both tests are needed, because a list can keep a current row after its selection has been
    // cleared.
    const auto hasSelection = [this] { return list_->currentRow() >= 0 && !list_->selectedItems().isEmpty(); };
    EnableIf(kEditId, hasSelection);
    EnableIf(kRemoveId, hasSelection);
    connect(list_, &QListWidget::itemSelectionChanged, this, &TAttachEditDlg::UpdateControls);

    AddResizeRule(*list_, kGrowWidth | kGrowHeight);
    SetControlHelpText(*list_, "Attachments for this message");
    SetControlHelpText(*add, "Add a file attachment");
    SetControlHelpText(*edit, "Change the current file attachment");
    SetControlHelpText(*remove, "Remove the current file attachment");
    QDialogButtonBox* box = MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help);
    SetControlHelpText(*box->button(QDialogButtonBox::Ok), "Finish");
    SetControlHelpText(*box->button(QDialogButtonBox::Help), "Help");
    // OK must not become the default button when it gets the focus, so that Enter stays with Add.
    box->button(QDialogButtonBox::Ok)->setAutoDefault(false);

    LayOutListWithButtons(*this, list_, {add, edit, remove}, box);
}

void TAttachEditDlg::SetupWindow()
{
    FillList();
}

// Row n always shows attachment n, and the commands rely on that. Call this after each change to
// the attachments, or a selected row would name the wrong one. Clearing the list also drops the
// selection.
void TAttachEditDlg::FillList()
{
    list_->clear();
    for (const TQuilAttachment& attachment : attachments_)
        list_->addItem(ToQ(ListLine(attachment)));
}

// The check against the count keeps the result valid for At, Replace and Remove even if the list
// box has more rows than there are attachments.
int TAttachEditDlg::SelectedIndex() const
{
    const int row = list_->currentRow();
    if (row < 0 || list_->selectedItems().isEmpty() || static_cast<size_t>(row) >= attachments_.GetCount())
        return -1;
    return row;
}

// The form fills a local attachment, which joins the list only after OK.
void TAttachEditDlg::CmAdd()
{
    TQuilAttachment added;
    TAttachAddDlg dialog(this, added);
    if (dialog.exec() != QDialog::Accepted)
        return;
    attachments_.Add(std::move(added));
    FillList();
}

void TAttachEditDlg::CmEdit()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // The form gets a copy because its accept writes straight into the object it was given. The
    // index is still right afterwards, as the modal form keeps the user from the list meanwhile.
    TQuilAttachment edited = attachments_.At(static_cast<size_t>(index));
    TAttachAddDlg dialog(this, edited);
    if (dialog.exec() != QDialog::Accepted)
        return;
    attachments_.Replace(static_cast<size_t>(index), std::move(edited));
    FillList();
}

void TAttachEditDlg::CmRemove()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // The question is built from the attachment's own texts, so it has to come before Remove.
    const TQuilAttachment& doomed = attachments_.At(static_cast<size_t>(index));
    if (!AskYesNo(Concat(doomed.file, " :", doomed.description), "Really remove from attachments"))
        return;
    attachments_.Remove(static_cast<size_t>(index));
    FillList();
}

TAttachAddDlg::TAttachAddDlg(QWidget* parent, TQuilAttachment& attachment)
    : TDialog(parent, "Add Attachment"),
      attachment_(attachment),
      file_(new TEditBox(nullptr)),
      comment_(new TEditBox(nullptr, kMaxTextLength)),
      type_(new QComboBox),
      subtype_(new QComboBox),
      encoding_(new TMimeEncodingCombo(nullptr, kEncodingBase64, TMimeEncodingCombo::kAllEncodings))
{
    setObjectName(QStringLiteral("attachmentEntry"));
    SetHelpTopic(kAttachmentHelpTopic);
    // This array and names run in parallel: the loop pairs them by position, so a new control
    // needs an entry at the same place in both.
    const std::pair<QWidget*, int> controls[] = {
        {file_, kFileId}, {comment_, kCommentId}, {type_, kTypeId}, {subtype_, kSubtypeId}, {encoding_, kEncodingId}};
    const char* names[] = {"file", "comment", "type", "subtype", "encoding"};
    for (size_t at = 0; at < std::size(controls); ++at) {
        controls[at].first->setObjectName(QString::fromUtf8(names[at]));
        SetControlId(*controls[at].first, controls[at].second);
    }
    file_->setMinimumWidth(320);
    auto* browse = MakeControl<QPushButton>(nullptr, "&Browse", kBrowseId, "browse");
    connect(browse, &QPushButton::clicked, this, &TAttachAddDlg::CmBrowse);
    // The signal activated comes from the user's choice and not from setCurrentIndex. Code that
    // sets the type itself, such as SetupWindow and GuessType, therefore has to call FillSubtypes
    // afterwards.
    connect(type_, &QComboBox::activated, this, &TAttachAddDlg::FillSubtypes);
    EnableIf(IdOk, [this] { return CeOk(); });
    AddRequiredField(IdOk, "File does not exist");
    // Typing a file name re-evaluates CeOk for the OK button but does not guess the type again, so
    // a type chosen by hand survives edits of the name.
    connect(file_, &QLineEdit::textChanged, this, &TAttachAddDlg::UpdateControls);

    AddResizeRule(*file_, kGrowWidth);
    AddResizeRule(*comment_, kGrowWidth);
    SetControlHelpText(*file_, "File to be attached");
    SetControlHelpText(*comment_, "Your comment");
    SetControlHelpText(*type_, "Media Type of file\r\n - Binary\r\n - Graphic\r\n - Audio\r\n - Video");
    SetControlHelpText(*subtype_, "Type of Media (e.g. GIF/TIFF)");
    SetControlHelpText(*encoding_, "Encoding method for internet transport");
    QDialogButtonBox* box = MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    SetControlHelpText(*box->button(QDialogButtonBox::Ok), "Save Changes");
    SetControlHelpText(*box->button(QDialogButtonBox::Cancel), "Cancel Add/Edit");
    SetControlHelpText(*box->button(QDialogButtonBox::Help), "Help");

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("File")), 0, 0);
    grid->addWidget(file_, 0, 1, 1, 3);
    grid->addWidget(browse, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Comment")), 1, 0);
    grid->addWidget(comment_, 1, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("File Type")), 2, 0);
    grid->addWidget(type_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sub Type")), 2, 2);
    grid->addWidget(subtype_, 2, 3, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Encoding")), 3, 0);
    grid->addWidget(encoding_, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);
    grid->addWidget(box, 5, 0, 1, 5);
}

// Loads the attachment into the controls. The file must be set before the type is chosen, because
// GuessType and FillSubtypes read the extension from the file edit.
void TAttachAddDlg::SetupWindow()
{
    for (const TMediaType& media : kMediaTypes)
        type_->addItem(QString::fromUtf8(media.entry));
    // A combo box selects its first row when entries are added to it. Resetting that lets an
    // unknown stored type show as no choice, and accept then leaves the stored type and subtype
    // alone.
    type_->setCurrentIndex(-1);
    file_->SetText(attachment_.file);
    comment_->SetText(attachment_.description);
    // A new attachment has no file and normally no type; the empty text is a prefix of the first
    // entry, so Application is chosen. A stored type such as "image" selects "Image". A file
    // without a type goes to GuessType instead.
    if (attachment_.file.empty() || !attachment_.type.empty()) {
        SelectByPrefix(*type_, attachment_.type);
        FillSubtypes();
        // Refines the choice that FillSubtypes made by extension. If no entry begins with the
        // stored subtype, that earlier choice stays.
        if (!attachment_.subtype.empty())
            SelectByPrefix(*subtype_, attachment_.subtype);
    } else {
        GuessType();
    }
    TMimeEncodingCombo::SelectEncoding(*encoding_, &attachment_.encoding);
}

bool TAttachAddDlg::SelectByPrefix(QComboBox& combo, const std::string& text)
{
    const QString prefix = ToQ(text);
    for (int index = 0; index < combo.count(); ++index) {
        if (combo.itemText(index).startsWith(prefix, Qt::CaseInsensitive)) {
            combo.setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

// Takes the part after the last dot: "photo.jpg" gives "JPG" and "a.tar.gz" gives "GZ". A name
// that ends in a dot yields just ".", which is shorter than 2 and so counts as no extension.
std::string TAttachAddDlg::FileExtension() const
{
    const std::string extension = Path(file_->GetText()).extension().string();
    return extension.size() < 2 ? std::string() : ToUpper(std::string_view(extension).substr(1));
}

// Compares with the upper-case result of FileExtension. Other extensions, and a file without one,
// give kApplication. The enum value is also the row in the type box.
void TAttachAddDlg::GuessType()
{
    const std::string extension = FileExtension();
    MediaType media = kApplication;
    if (extension == "MPG")
        media = kVideo;
    else if (extension == "WAV")
        media = kAudio;
    else if (extension == "GIF" || extension == "JPG")
        media = kImage;
    type_->setCurrentIndex(media);
    FillSubtypes();
}

void TAttachAddDlg::FillSubtypes()
{
    // The old rows belong to the previous media type. With no type chosen the box stays empty.
    subtype_->clear();
    const int media = type_->currentIndex();
    if (media < 0)
        return;
    const std::string extension = FileExtension();
    if (media == kApplication) {
        int selected = 1;
        for (size_t index = 0; index < TMimeApplicationObject::GetTypeCount(); ++index) {
            const auto entry = TMimeApplicationObject::GetTypeEntry(index);
            // Rows are added in table order to an empty box, so row and table index are equal. The
            // method accept depends on this when it looks up the subtype by row.
            subtype_->addItem(ToQ(Concat(entry.description, " (", entry.subtype, ")")), static_cast<int>(index));
            // A file without an extension is no match for a type that has none.
            const bool sameExtension = !extension.empty() && EqualsNoCase(entry.extension, extension);
            // The loop does not stop at a match, so the last matching row wins: an extension match
            // that comes after "octet-stream" replaces it as the choice.
            if (sameExtension || entry.subtype == "octet-stream")
                selected = static_cast<int>(index);
        }
        // If nothing matched and the table is too short for the starting value, no row is
        // selected.
        subtype_->setCurrentIndex(selected < subtype_->count() ? selected : -1);
        return;
    }
    const TMediaType& type = kMediaTypes[static_cast<size_t>(media)];
    for (int index = 0; index < SubtypeCount(type); ++index) {
        const TFixedSubtype& fixed = type.subtypes[static_cast<size_t>(index)];
        subtype_->addItem(QString::fromUtf8(fixed.entry));
        if (extension == fixed.extension) {
            subtype_->setCurrentIndex(index);
            return;
        }
    }
    // No fixed subtype fits the extension, so one is made from it: an image "scan.tiff" gets the
    // rows GIF, JPEG and X-tiff, with X-tiff selected.
    const QString custom = ToQ(Concat("X-", ToLower(extension)));
    int index = subtype_->findText(custom);
    if (index < 0) {
        subtype_->addItem(custom);
        index = subtype_->count() - 1;
    }
    subtype_->setCurrentIndex(index);
}

// Starts from the file already in the edit, if there is one. A chosen file replaces it and its
// type is guessed anew, which overrides a type set by hand.
void TAttachAddDlg::CmBrowse()
{
    QFileDialog dialog(this, QStringLiteral("Choose File to attach"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("All Files (*)"), QStringLiteral("Document Files (*.doc)"),
                           QStringLiteral("ZIP Files (*.zip)"), QStringLiteral("Text Files (*.txt)")});
    const std::string current = file_->GetText();
    if (!current.empty()) {
        const Path path(current);
        // A bare file name has no parent path, so the dialog then keeps its own starting
        // directory.
        if (path.has_parent_path())
            dialog.setDirectory(ToQ(path.parent_path().string()));
        dialog.selectFile(ToQ(path.filename().string()));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    file_->SetText(FromQ(dialog.selectedFiles().front()));
    GuessType();
}

// A directory does not count as a file. The error_code overload makes a failed lookup return false
// instead of throwing, which matters as this runs on each change of the text.
bool TAttachAddDlg::CeOk() const
{
    std::error_code error;
    const std::string file = file_->GetText();
    return !file.empty() && std::filesystem::is_regular_file(Path(file), error);
}

void TAttachAddDlg::accept()
{
    // The file may have vanished since the button was enabled, so the check is repeated before
    // anything is written.
    if (!CeOk())
        return;
    attachment_.file = file_->GetText();
    attachment_.description = comment_->GetText();
    attachment_.encoding = TMimeEncodingCombo::GetEncoding(*encoding_);
    const int media = type_->currentIndex();
    const int subtype = subtype_->currentIndex();
    if (media == kApplication) {
        attachment_.type = "application";
        if (subtype >= 0 && static_cast<size_t>(subtype) < TMimeApplicationObject::GetTypeCount())
            attachment_.subtype = TMimeApplicationObject::GetTypeEntry(static_cast<size_t>(subtype)).subtype;
    } else if (media > kApplication) {
        const TMediaType& type = kMediaTypes[static_cast<size_t>(media)];
        attachment_.type = type.type;
        // Rows below the count are fixed entries and store their table value: "JPEG" is row 1 of 2
        // and gives "jpeg". A row made from the extension lies at or beyond the count, so its text
        // is stored, as with "X-tiff" at row 2.
        attachment_.subtype = subtype >= 0 && subtype < SubtypeCount(type)
                                  ? type.subtypes[static_cast<size_t>(subtype)].subtype
                                  : FromQ(subtype_->currentText());
    }
    TDialog::accept();
}

// The dialog's result is not needed, since changes are already in the caller's list when it
// closes.
void EditAttachments(QWidget* parent, TQuilAttachments& attachments)
{
    TAttachEditDlg dialog(parent, attachments);
    dialog.exec();
}

} // namespace quillet
