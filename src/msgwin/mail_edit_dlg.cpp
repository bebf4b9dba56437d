#include "msgwin/mail_edit_dlg.h"

#include "msgwin/edit_frame.h"
#include "richtext/ui/tx_control.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QVBoxLayout>

namespace quillet {

TEMailEditDlg::TEMailEditDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName("mailEditDlg");
    message_.Clear();
    body_ = new TTX(this);
    body_->setObjectName("body");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(body_);
}

TEMailEditDlg::~TEMailEditDlg()
{
    RemoveOpenMailEditor(this);
}

void TEMailEditDlg::SetupMessage(int32_t parentRecord, int32_t record, int32_t statusFlags, bool /*toAll*/)
{
    parentRecord_ = parentRecord;
    recordNumber_ = record;
    statusFlags_ = statusFlags;
}

void TEMailEditDlg::SetupWindow()
{
    AddOpenMailEditor(this);
}

void TEMailEditDlg::CleanupWindow()
{
    RemoveOpenMailEditor(this);
}

void TEMailEditDlg::InsertQuotedText(std::string text, bool /*rich*/)
{
    body_->ReplaceSel(text);
}

bool TEMailEditDlg::CanClose()
{
    return true;
}

void TEMailEditDlg::dragEnterEvent(QDragEnterEvent* event)
{
    QWidget::dragEnterEvent(event);
}

void TEMailEditDlg::dropEvent(QDropEvent* event)
{
    QWidget::dropEvent(event);
}

} // namespace quillet
