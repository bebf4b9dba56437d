/*
 * Lets the user pick how an attachment is opened and remembers the answer. The constructor lays
 * out the controls, and the window setup then fills them from the "History" settings. Confirming
 * goes through one path that stores the choice, launches the program, saves the viewer list and
 * closes the dialog. Launching reports its own errors, so its callers need just the result.
 */
#include "msgwin/viewer_choice_dlg.h"

#include "msgwin/attachment_files.h"
#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "richtext/ui/tx_embedded.h"
#include "services/config.h"
#include "services/ui/control_id.h"
#include "services/ui/desktop.h"
#include "services/ui/dialog_controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quillet {
namespace {

constexpr char kSection[] = "History";
constexpr char kViewerIdxKey[] = "ViewerIdx";
constexpr char kViewersKey[] = "Viewers";
constexpr char kLastViewerKey[] = "LastViewer";
constexpr int kAttachmentHelpTopic = 51;
constexpr char kNoAssociation[] = "There is no application associated with the given filename extension.";

// These numbers are written to the settings, so changing one changes the meaning of choices
// already saved.
enum ViewerChoice { kChoiceAssociated = 0, kChoiceNotepad = 1, kChoiceViewer = 2 };

} // namespace

TViewFileDlg::TViewFileDlg(QWidget* parent, Path file)
    : TDialog(parent, "View Attachment"),
      file_(std::move(file)),
      associated_(MakeControl<QRadioButton>(nullptr, "&Associated Program", kAssociatedId, "associated")),
      notepad_(MakeControl<QRadioButton>(nullptr, "&Notepad", kNotepadId, "notepad")),
      viewer_(MakeControl<QRadioButton>(nullptr, "&Viewer", kViewerId, "viewer")),
      viewers_(new QComboBox)
{
    setObjectName(QStringLiteral("viewFile"));
    SetHelpTopic(kAttachmentHelpTopic);
    // The group is exclusive: checking one button clears the others, which the window setup and
    // the browse command rely on when they switch to the viewer.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* button : {associated_, notepad_, viewer_})
        group->addButton(button);
    viewers_->setObjectName(QStringLiteral("viewers"));
    viewers_->setEditable(true);
    // Typed text is not listed on Enter; it joins the list after it has started successfully.
    viewers_->setInsertPolicy(QComboBox::NoInsert);
    viewers_->setMinimumWidth(300);
    SetControlId(*viewers_, kViewerComboId);
    auto* browse = new QPushButton(QStringLiteral("..."));
    browse->setObjectName(QStringLiteral("browse"));
    SetControlId(*browse, kBrowseId);
    connect(browse, &QPushButton::clicked, this, &TViewFileDlg::CmBrowse);

    QDialogButtonBox* box = MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("View"));
    // Controls made without a parent get the dialog as their parent when they are added to its
    // layout, and are deleted with it.
    auto* grid = new QGridLayout(this);
    grid->addWidget(associated_, 0, 0, 1, 3);
    grid->addWidget(notepad_, 1, 0, 1, 3);
    grid->addWidget(viewer_, 2, 0);
    grid->addWidget(viewers_, 2, 1);
    grid->addWidget(browse, 2, 2);
    grid->setColumnStretch(1, 1);
    grid->addWidget(box, 3, 0, 1, 3);
}

void TViewFileDlg::SetupWindow()
{
    // An unknown stored number falls back to the associated program.
    switch (TQuilletConfig::GetInt(kSection, kViewerIdxKey, kChoiceAssociated)) {
    case kChoiceNotepad: notepad_->setChecked(true); break;
    case kChoiceViewer: viewer_->setChecked(true); break;
    default: associated_->setChecked(true); break;
    }
    const std::string program = FindDesktopProgram(file_);
    // Comes after the stored choice is applied, so that the choice cannot stay on a button that is
    // disabled here.
    if (program.empty()) {
        viewer_->setChecked(true);
        associated_->setEnabled(false);
        associated_->setText(QStringLiteral("(None)"));
    } else {
        associated_->setText(ToQ(Concat("&Associated Program - ", program)));
    }
    const std::string viewers = TQuilletConfig::GetString(kSection, kViewersKey);
    // The saved list has a ";" after each viewer, so an empty piece can follow the last one and is
    // dropped.
    for (const std::string_view piece : Split(viewers, ';')) {
        const std::string_view viewer = TrimRight(piece);
        if (!viewer.empty())
            viewers_->addItem(ToQ(viewer));
    }
    const QString last = ToQ(TQuilletConfig::GetString(kSection, kLastViewerKey));
    // An empty text is a prefix of every item and would select the first viewer, so it is turned
    // into -1 without a search.
    const int index = last.isEmpty() ? -1 : viewers_->findText(last, Qt::MatchStartsWith);
    viewers_->setCurrentIndex(index);
    if (index < 0)
        viewers_->setEditText({});
}

void TViewFileDlg::accept()
{
    // Enter and the View button both arrive here. The command ends with the base class's accept,
    // since calling this override from there would recurse without end.
    CmOk();
}

// The choice is written before the launch, and the dialog closes whether or not the launch
// succeeds.
void TViewFileDlg::CmOk()
{
    if (associated_->isChecked()) {
        TQuilletConfig::WriteInt(kSection, kViewerIdxKey, kChoiceAssociated);
        Launch({}, file_);
    } else if (notepad_->isChecked()) {
        TQuilletConfig::WriteInt(kSection, kViewerIdxKey, kChoiceNotepad);
        Launch(kTextViewer, file_);
    } else if (viewer_->isChecked()) {
        TQuilletConfig::WriteInt(kSection, kViewerIdxKey, kChoiceViewer);
        const QString program = viewers_->currentText();
        // Paths differ in case, so only the very same text counts as listed.
        if (Launch(FromQ(program), file_) && viewers_->findText(program, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            viewers_->addItem(program);
    }
    SaveSettings();
    TDialog::accept();
}

void TViewFileDlg::SaveSettings()
{
    // Viewers "a" and "b" are saved as "a;b;". The last viewer is the text in the edit field,
    // which need not be in the list.
    std::string viewers;
    for (int index = 0; index < viewers_->count(); ++index)
        viewers += Concat(FromQ(viewers_->itemText(index)), ";");
    TQuilletConfig::WriteString(kSection, kViewersKey, viewers);
    TQuilletConfig::WriteString(kSection, kLastViewerKey, FromQ(viewers_->currentText()));
}

bool TViewFileDlg::Launch(const std::string& program, const Path& file)
{
    // A file that does not pass this check is not opened by any of the three ways; the check's
    // text becomes the message.
    std::string error = CheckFileToOpen(file);
    if (error.empty()) {
        if (program.empty()) {
            if (!OpenFileWithDesktop(file))
                error = kNoAssociation;
        } else if (program == kTextViewer) {
            if (!ShowFileInTextViewer(file))
                error = "The system is out of memory or resources.";
        } else if (!StartProgram(std::string(Trim(program)), {FileArgument(file)})) {
            error = Concat("The viewer ", program, " could not be started.");
        }
    }
    if (error.empty())
        return true;
    ShowInformation(error, "View");
    return false;
}

void TViewFileDlg::CmBrowse()
{
    QFileDialog dialog(this);
    // Both name filters match every file; what tells them apart is the executable flag that the
    // handler below sets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Executable Files (*)"), QStringLiteral("All Files (*)")});
    // The first filter shows the programs alone.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        const QDir::Filters files = QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot;
        dialog.setFilter(filter.startsWith(QStringLiteral("Executable")) ? files | QDir::Executable : files);
    });
    // The signal comes when a filter is picked, so the state for the first filter has to be set by
    // hand.
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Executable);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The path goes into the edit field alone; it is listed once it has been launched.
    viewers_->setEditText(dialog.selectedFiles().front());
    viewer_->setChecked(true);
}

} // namespace quillet
