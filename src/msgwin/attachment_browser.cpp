/*
 * Shows the attachments of one message in a single modeless window and launches, views, renames,
 * copies, moves or deletes the selected file. The window keeps its own copy of the attachments,
 * and a row of the list has the same index as its attachment, which the commands rely on. A
 * command that changes a file acts on the disk first; only when that succeeds do the copy, the row
 * and finally the stored message follow. The record number and message ID taken when the list is
 * set decide whether the stored message may be written.
 */
#include "msgwin/attachment_browser.h"

#include "msgwin/attachment_files.h"
#include "msgwin/mm_player.h"
#include "msgwin/viewer_choice_dlg.h"
#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/config.h"
#include "services/notifier.h"
#include "services/ui/control_id.h"
#include "services/ui/desktop.h"
#include "services/ui/dialog_controls.h"
#include "store/skein.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <QWindow>

namespace quillet {
namespace {

constexpr int kAttachmentHelpTopic = 51;
constexpr char kNoAssociation[] = "There is no application associated with the given filename extension.";

// The pointer clears itself when the window is destroyed, for instance together with its parent,
// so it never refers to a dead browser.
QPointer<TAttachBrowseDlg>& Browser()
{
    static QPointer<TAttachBrowseDlg> browser;
    return browser;
}

// "a.txt" with the comment "notes" is shown as "a.txt, notes". The line is for display only:
// commands take the file from attachments_, so a comma in a name does no harm.
std::string ListLine(const std::string& file, const std::string& comment)
{
    return comment.empty() ? file : Concat(file, ", ", comment);
}

/// Whether the answer is a name that can stand in a directory, and no path.
bool IsPlainName(std::string_view name)
{
    // A zero byte would end the name early in a system call, and the file would get another name
    // than the one shown.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

} // namespace

TAttachBrowseDlg::TAttachBrowseDlg(QWidget* parent)
    : TDialog(parent, "Attachments"),
      speedMenu_(*this),
      baseObject_(new QLabel(QStringLiteral("Base Object"))),
      list_(new QListWidget),
      launch_(MakeDialogButton(nullptr, "&Launch", kLaunchId, "launch"))
{
    setObjectName(QStringLiteral("attachBrowser"));
    // Without a frame the window has no caption, border or edges to pull: the mouse handlers move
    // it, paintEvent draws its outline and the size grip resizes it.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(false);
    SetHelpTopic(kAttachmentHelpTopic);
    baseObject_->setObjectName(QStringLiteral("baseObject"));
    SetControlId(*baseObject_, kBaseObjectId);
    list_->setObjectName(QStringLiteral("attachments"));
    list_->setMinimumSize(300, 120);
    SetControlId(*list_, kListId);
    auto* view = MakeDialogButton(nullptr, "&View", kViewId, "view");
    auto* rename = MakeDialogButton(nullptr, "&Rename", kRenameId, "rename");
    auto* copy = MakeDialogButton(nullptr, "&Copy", kCopyId, "copy");
    auto* move = MakeDialogButton(nullptr, "&Move", kMoveId, "move");
    auto* remove = MakeDialogButton(nullptr, "&Delete", kDeleteId, "delete");
    connect(launch_, &QPushButton::clicked, this, &TAttachBrowseDlg::CmLaunch);
    connect(view, &QPushButton::clicked, this, &TAttachBrowseDlg::CmView);
    connect(rename, &QPushButton::clicked, this, &TAttachBrowseDlg::CmRename);
    connect(copy, &QPushButton::clicked, this, &TAttachBrowseDlg::CmCopy);
    connect(move, &QPushButton::clicked, this, &TAttachBrowseDlg::CmMove);
    connect(remove, &QPushButton::clicked, this, &TAttachBrowseDlg::CmDelete);
    connect(list_, &QListWidget::itemDoubleClicked, this, &TAttachBrowseDlg::CmLaunch);
    // Both the launch button's text and the state of the buttons depend on the selected row, so
    // they are refreshed together.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        UpdateLaunchText();
        UpdateControls();
    });
    AddCommands();

    AddResizeRule(*list_, kGrowWidth | kGrowHeight);
    AddResizeRule(*baseObject_, kGrowWidth);
    QDialogButtonBox* box = MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help);
    box->setOrientation(Qt::Vertical);
    SetControlHelpText(*box->button(QDialogButtonBox::Ok), "Finish");
    SetControlHelpText(*box->button(QDialogButtonBox::Help), "Help");
    SetControlHelpText(*list_, "Attachments for this message");
    SetControlHelpText(*launch_, "Execute or launch associated program");
    SetControlHelpText(*view, "Custom Viewers");
    AddRequiredField(kLaunchId, "Launching not appropriate for this attachment");
    AddRequiredField(kViewId, "Not Enabled Yet");

    auto* side = new QVBoxLayout;
    side->addWidget(launch_);
    side->addWidget(view);
    side->addStretch(1);
    side->addWidget(box);
    auto* files = new QHBoxLayout;
    for (QPushButton* button : {rename, copy, move, remove})
        files->addWidget(button);
    files->addStretch(1);
    files->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
    // The label and the list were made without a parent; this layout, set on the dialog, gives
    // them one, and so the dialog owns and deletes them.
    auto* grid = new QGridLayout(this);
    grid->addWidget(baseObject_, 0, 0);
    grid->addWidget(list_, 1, 0);
    grid->addLayout(side, 1, 1);
    grid->addLayout(files, 2, 0, 1, 2);
    // The row and column of the list take all the extra space when the window grows.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
}

TAttachBrowseDlg::~TAttachBrowseDlg()
{
    // Covers a window destroyed without being closed. After a close this is the second run, which
    // finds nothing left to do.
    CleanupWindow();
}

void TAttachBrowseDlg::AddCommands()
{
    // Buttons and menu commands share this condition, so they are enabled for the same selection.
    // It is evaluated later, which is safe to rely on only while the dialog lives.
    const auto hasSelection = [this] { return Selected() != nullptr; };
    for (const int id : {kLaunchId, kViewId, kRenameId, kCopyId, kMoveId, kDeleteId})
        EnableIf(id, hasSelection);
    commands_.Add(Command::AttachRename, this, &TAttachBrowseDlg::CmRename).EnabledIf(hasSelection);
    commands_.Add(Command::AttachCopy, this, &TAttachBrowseDlg::CmCopy).EnabledIf(hasSelection);
    commands_.Add(Command::AttachMove, this, &TAttachBrowseDlg::CmMove).EnabledIf(hasSelection);
    commands_.Add(Command::AttachDelete, this, &TAttachBrowseDlg::CmDelete).EnabledIf(hasSelection);
    speedMenu_.AddItem(Command::AttachRename, "&Rename");
    speedMenu_.AddItem(Command::AttachCopy, "&Copy");
    speedMenu_.AddItem(Command::AttachMove, "&Move");
    speedMenu_.AddItem(Command::AttachDelete, "&Delete");
}

void TAttachBrowseDlg::SetupWindow()
{
    // The player also tells CleanupWindow that there is something to wind up: the placement is
    // saved only while it exists.
    player_ = std::make_unique<TMMPlayer>(this, std::string_view(), false);
    placement_.Restore(*this);
}

// Runs from closeEvent and again from the destructor, so each step must bear being repeated.
void TAttachBrowseDlg::CleanupWindow()
{
    // Forgetting the window at once matters because deletion on close is deferred: a request that
    // comes in between must build a new browser, not revive this one. The test spares a newer
    // browser when an older one is destroyed.
    if (Browser() == this)
        Browser() = nullptr;
    list_->clear();
    if (player_) {
        player_->Stop();
        player_->Close();
        // Resetting the player makes the second run skip this block, so the placement is not saved
        // again from a window already closed.
        player_.reset();
        placement_.Save(*this);
    }
    // The player is gone by now and cannot draw in this window any more. The pointer is null when
    // no video was played and becomes null after the deletion, so a repeated delete does nothing.
    delete screen_.data();
}

void TAttachBrowseDlg::closeEvent(QCloseEvent* event)
{
    CleanupWindow();
    TDialog::closeEvent(event);
}

// Takes a copy of the attachments, so later changes reach the caller's message only through
// UpdateStoredMessage. A record of 0 or less means that there is no stored message to update.
void TAttachBrowseDlg::SetAttachments(const TQuilAttachments& attachments, int32_t record)
{
    attachments_.Assign(attachments);
    record_ = record;
    // Stays empty when the record cannot be read; UpdateStoredMessage then has no ID to compare
    // and goes by the record number alone.
    messageId_.clear();
    if (TSkein* skein = TSkein::Instance(); skein && record > 0) {
        Data4Mess& table = skein->GetMessageTable();
        // The table's position is shared with its other users, so it is put back after the ID is
        // read. With the table on 12 and record 40 asked for, it goes to 40 and returns to 12.
        const int32_t former = table.RecordNumber();
        if (table.IsValidRecord(record) && table.Go(record) == 0)
            messageId_ = table.FieldByName("ID").GetText();
        if (former > 0 && former != record)
            table.Go(former);
    }
    baseObject_->clear();
    list_->clear();
    for (const TQuilAttachment& attachment : attachments_)
        list_->addItem(ToQ(ListLine(attachment.file, attachment.description)));
    list_->scrollToTop();
    // The first attachment is selected so that the commands have a target; -1 leaves an empty list
    // without a current row.
    list_->setCurrentRow(list_->count() > 0 ? 0 : -1);
    // An empty list need not signal a change of selection, so the button's text is set here as
    // well.
    UpdateLaunchText();
}

// Puts a new line in place of the old one at the same index, or only removes the row when the file
// is empty. Callers change attachments_ first, because these steps can signal a new selection,
// whose handler reads it.
void TAttachBrowseDlg::UpdateListLine(int index, const std::string& file, const std::string& comment)
{
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list_->takeItem(index);
    if (file.empty())
        return;
    list_->insertItem(index, ToQ(ListLine(file, comment)));
    // Taking the row out moved the selection to a neighbour; this brings it back to the changed
    // attachment.
    list_->setCurrentRow(index);
}

// The text is the same for every failure, so the caption has to name the operation and its files.
void TAttachBrowseDlg::ShowFileError(std::string_view caption)
{
    ShowWarning("File Management error", caption);
}

int TAttachBrowseDlg::SelectedIndex() const
{
    const int row = list_->currentRow();
    // The list and attachments_ can differ for a moment while a row is being removed. With two
    // attachments left, row 2 gives -1 instead of an index past the end.
    return row >= 0 && static_cast<size_t>(row) < attachments_.GetCount() ? row : -1;
}

// The pointer leads into attachments_ and holds only until that list changes; the commands that
// change it work by index and on a copy.
const TQuilAttachment* TAttachBrowseDlg::Selected() const
{
    const int index = SelectedIndex();
    return index < 0 ? nullptr : &attachments_.At(static_cast<size_t>(index));
}

// Serves both the button's text and CmLaunch, so a button that reads "Play" does play the file.
bool TAttachBrowseDlg::IsMedia() const
{
    const TQuilAttachment* attachment = Selected();
    return attachment && (attachment->type == "audio" || attachment->type == "video");
}

void TAttachBrowseDlg::UpdateLaunchText()
{
    launch_->setText(IsMedia() ? QStringLiteral("Play") : QStringLiteral("Launch"));
}

void TAttachBrowseDlg::CmLaunch()
{
    const TQuilAttachment* attachment = Selected();
    if (!attachment)
        return;
    // A file's name keeps its case: only blanks around it go.
    const Path file(std::string(Trim(attachment->file)));
    const std::string caption = Concat("Launch <", file.string(), ">");
    // The check gives the reason why the file may not be opened, or an empty text. It comes before
    // the choice of player or desktop, so both ways are covered by it.
    if (const std::string problem = CheckFileToOpen(file); !problem.empty()) {
        ShowInformation(problem, caption);
        return;
    }
    // Sound and video go to the browser's own player; any other file is left to the application
    // that the desktop has for it.
    if (IsMedia()) {
        Play(file, attachment->type == "video");
        return;
    }
    if (!OpenFileWithDesktop(file))
        ShowInformation(kNoAssociation, caption);
}

void TAttachBrowseDlg::Play(const Path& file, bool video)
{
    // CleanupWindow drops the player, so it is made again if the window is used after that.
    if (!player_)
        player_ = std::make_unique<TMMPlayer>(this, std::string_view(), false);
    // One player serves all files, so the former one is closed before the next is opened.
    player_->Close();
    if (!video) {
        player_->PlayFile(file, TMMPlayer::kNotify);
        return;
    }
    // The video window is made at the first video and used again for later ones. As a child with
    // the window flag it stands apart on the screen but is still owned by the browser.
    if (!screen_) {
        screen_ = new QWidget(this, Qt::Window);
        screen_->setObjectName(QStringLiteral("videoScreen"));
        screen_->resize(640, 360);
        new QVBoxLayout(screen_);
        screen_->layout()->setContentsMargins(0, 0, 0, 0);
    }
    screen_->setWindowTitle(ToQ(file.filename().string()));
    // A video that cannot be opened returns before the window is shown, so no empty window
    // appears.
    if (player_->OpenInWindow(file, {}, screen_) != TMMPlayer::kNoError)
        return;
    // The widgets that stand directly in the window after opening are put in its layout, so the
    // picture follows the window's size.
    for (QWidget* picture : screen_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        screen_->layout()->addWidget(picture);
    screen_->show();
    player_->Play(TMMPlayer::kNotify);
}

void TAttachBrowseDlg::CmView()
{
    const TQuilAttachment* attachment = Selected();
    if (!attachment)
        return;
    TViewFileDlg viewer(this, attachment->file);
    viewer.exec();
}

bool TAttachBrowseDlg::MayReplace(const Path& target, std::string_view caption)
{
    std::error_code error;
    // The status is that of a link itself, not of its target, so a link that leads nowhere also
    // counts as existing and is asked about.
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, error)))
        return true;
    return AskYesNo(Concat("File <", target.string(), "> already exists\r\nOverwrite ?"), caption);
}

void TAttachBrowseDlg::CmRename()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // A copy is changed, so a cancelled or failed rename leaves the attachment as it was.
    TQuilAttachment attachment = attachments_.At(static_cast<size_t>(index));
    const Path old(attachment.file);
    const std::optional<std::string> answer =
        GetPrompter().AskText({"Rename as", "Enter new name", old.filename().string(), kMaxNameLength});
    if (!answer)
        return;
    // "/docs/a.txt" with the answer "b.txt" gives "/docs/b.txt". An answer that is an absolute
    // path would replace the directory altogether, which the test below turns away before the disk
    // is touched.
    const Path renamed = old.parent_path() / *answer;
    const std::string caption = Concat("Rename <", old.string(), "> => <", renamed.string(), ">");
    // The answer is a new name for the file in its directory, never a path elsewhere.
    if (!IsPlainName(*answer)) {
        ShowFileError(caption);
        return;
    }
    // The same file under another spelling needs no rename, and is tested first so that the user
    // is not asked to overwrite the file with itself.
    if (IsSameFile(old, renamed) || !MayReplace(renamed, "Rename File"))
        return;
    std::string error;
    if (!FileMove(old, renamed, error)) {
        ShowFileError(caption);
        return;
    }
    // The attachment is replaced before its row, and the stored message comes last because it is
    // written from attachments_.
    attachment.file = renamed.string();
    attachments_.Replace(static_cast<size_t>(index), attachment);
    UpdateListLine(index, attachment.file, attachment.description);
    UpdateStoredMessage();
}

void TAttachBrowseDlg::CmCopy()
{
    MoveOrCopy(true);
}

void TAttachBrowseDlg::CmMove()
{
    MoveOrCopy(false);
}

// Copying and moving share the choice of a target and the tests on it. They part at the end: only
// a move changes where the attachment points.
void TAttachBrowseDlg::MoveOrCopy(bool copy)
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    TQuilAttachment attachment = attachments_.At(static_cast<size_t>(index));
    const Path old(attachment.file);
    QFileDialog dialog(this, copy ? QStringLiteral("Copy file As:") : QStringLiteral("Move file As:"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // MayReplace puts this question after the test for the same file; with the dialog's own
    // question the user would be asked twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("All Files (*)"));
    // A bare file name has no directory to offer, so the dialog then keeps its own starting place.
    if (old.has_parent_path())
        dialog.setDirectory(ToQ(old.parent_path().string()));
    dialog.selectFile(ToQ(old.filename().string()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const Path target = FromQ(dialog.selectedFiles().front());
    if (IsSameFile(old, target) || !MayReplace(target, copy ? "Copy File" : "Move File"))
        return;
    std::string error;
    const std::string caption = Concat(copy ? "Copy <" : "Move <", old.string(), "> to <", target.string(), ">");
    if (!(copy ? FileCopy(old, target, error) : FileMove(old, target, error))) {
        ShowFileError(caption);
        return;
    }
    // After a copy the attachment still refers to the original, so neither the list nor the stored
    // message changes.
    if (copy)
        return;
    attachment.file = target.string();
    attachments_.Replace(static_cast<size_t>(index), attachment);
    UpdateListLine(index, attachment.file, attachment.description);
    UpdateStoredMessage();
}

void TAttachBrowseDlg::CmDelete()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // The name is copied because it is still needed for messages, while the entry itself is about
    // to be removed.
    const std::string file = attachments_.At(static_cast<size_t>(index)).file;
    if (!AskYesNo(Concat("Really delete <", file, "> ?"), "Delete Attachment"))
        return;
    std::string error;
    // The file goes first: if it cannot be deleted, the attachment stays in the list and in the
    // message.
    if (!FileDelete(file, error)) {
        ShowFileError(Concat("Delete <", file, ">"));
        return;
    }
    attachments_.Remove(static_cast<size_t>(index));
    // The empty name makes this remove the row without putting another in its place.
    UpdateListLine(index, {}, {});
    // The selection may have moved while the list still held the old row, so the text is worked
    // out again from the final state.
    UpdateLaunchText();
    UpdateStoredMessage();
}

// Writes attachments_ into the stored message, if there is one. By now the file on the disk has
// already changed, so an early return leaves the browser's list ahead of the message.
void TAttachBrowseDlg::UpdateStoredMessage()
{
    TSkein* skein = TSkein::Instance();
    if (record_ <= 0 || !skein)
        return;
    // Going to the record also sets the position that the read, the write and the notice below
    // work from.
    Data4Mess& table = skein->GetMessageTable();
    // A purge may have given the record number to another message, which must keep its own attachments.
    if (!table.IsValidRecord(record_) || table.Go(record_) != 0 ||
        (!messageId_.empty() && table.FieldByName("ID").GetText() != messageId_)) {
        ShowWarning("The message of these attachments has moved; it keeps the attachments it had.", "Attachments");
        return;
    }
    TQuilMessage message;
    // The attachments of an enciphered message travel inside its cipher, never beside it in the clear.
    if (!table.ReadMessage(message) || (message.IsEncrypted() && message.Body().IsType("multipart", "encrypted")))
        return;
    // The whole message was read first, so only its attachments differ when it is written back.
    message.Attachments().Assign(attachments_);
    if (!table.WriteMessage(message)) {
        ShowError("The message could not be written with its changed attachments.", "Attachments");
        return;
    }
    // Sent only after a successful write, so that a window which reads the record again finds the
    // new attachments.
    TDBWin::NotifyChange(Notice::RowChanged, Audience::Messages, table.RecordNumber());
}

void TAttachBrowseDlg::contextMenuEvent(QContextMenuEvent* event)
{
    speedMenu_.Popup(event->globalPos());
}

void TAttachBrowseDlg::mousePressEvent(QMouseEvent* event)
{
    // The browser has no caption bar: any free point of it takes hold of the window.
    if (event->button() != Qt::LeftButton)
        return TDialog::mousePressEvent(event);
    // The window system moves the window itself where it can; it then handles the rest of the
    // drag, and the fallback below must not start.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    dragging_ = true;
    // Keeps the distance from the window's corner to the pointer. A window at (100, 50) pressed at
    // (130, 60) gives (30, 10); with the pointer at (200, 90) it moves to (170, 80).
    dragOrigin_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TAttachBrowseDlg::mouseMoveEvent(QMouseEvent* event)
{
    // The button is tested as well, so a release that never arrived here does not leave the window
    // hanging on the pointer.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOrigin_);
    TDialog::mouseMoveEvent(event);
}

void TAttachBrowseDlg::mouseReleaseEvent(QMouseEvent* event)
{
    dragging_ = false;
    TDialog::mouseReleaseEvent(event);
}

void TAttachBrowseDlg::paintEvent(QPaintEvent* event)
{
    TDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // A thin pen draws the right and bottom edges one pixel outside the rectangle's size, so it is
    // made one smaller each way; otherwise those two edges would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Gives null when no browser is open, and never makes one.
TAttachBrowseDlg* GetAttachBrowser()
{
    return Browser().data();
}

// Shows the attachments in the open browser, or makes one if there is none, so a second message
// takes over the same window. The reference holds only until the window is closed and deleted.
TAttachBrowseDlg& ShowAttachBrowser(const TQuilAttachments& attachments, int32_t record)
{
    if (!Browser()) {
        auto* parent = qobject_cast<QWidget*>(TQuilletConfig::GetMainWindow());
        Browser() = new TAttachBrowseDlg(parent);
        // Nobody else deletes the window when the user closes it; without this it would live on
        // until its parent goes.
        Browser()->setAttribute(Qt::WA_DeleteOnClose);
    }
    TAttachBrowseDlg& browser = *Browser();
    browser.SetAttachments(attachments, record);
    browser.show();
    // A browser that was already open may lie behind other windows, and showing it again would not
    // bring it forward.
    browser.raise();
    browser.activateWindow();
    return browser;
}

} // namespace quillet
