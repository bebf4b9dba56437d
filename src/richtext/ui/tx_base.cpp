#include "richtext/ui/tx_base.h"

#include "platform/qt_text.h"
#include "services/ui/control_id.h"
#include "services/ui/dialog.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {
namespace {

constexpr int kZoomFactorEdit = 101;

/// One line for a whole number from 10 to 400; OK is available only while the line holds one.
class TZoomFactorDialog : public TDialog {
public:
    explicit TZoomFactorDialog(QWidget* parent) : TDialog(parent, "Enter Zoom Factor")
    {
        auto* layout = new QVBoxLayout(this);
        auto* form = new QFormLayout;
        edit_ = new QLineEdit(this);
        edit_->setMaxLength(32);
        edit_->setValidator(new QIntValidator(kMinZoomFactor, kMaxZoomFactor, edit_));
        SetControlId(*edit_, kZoomFactorEdit);
        form->addRow(new QLabel("10 - 400", this), edit_);
        layout->addLayout(form);
        layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
        EnableIf(IdOk, [this] { return edit_->hasAcceptableInput(); });
    }

    int Value() const { return edit_->text().toInt(); }

private:
    QLineEdit* edit_;
};

} // namespace

int ZoomPercentOf(int value)
{
    return value >= 0 && value < static_cast<int>(kZoomSteps.size()) ? kZoomSteps[static_cast<size_t>(value)] : value;
}

int ZoomStepOf(int percent)
{
    const auto found = std::ranges::find(kZoomSteps, percent);
    return found == kZoomSteps.end() ? percent : static_cast<int>(found - kZoomSteps.begin());
}

TTXBase::TTXBase() : clipboardFormat_(kRtfMimeType)
{
    for (int step = 0; step < static_cast<int>(kZoomSteps.size()); ++step) {
        const auto id = static_cast<Command>(static_cast<int>(Command::Zoom100) + step);
        // The zoom commands only carry a check mark; they are never disabled.
        commands_.Add(id, [this, step] { SetZoom(step); }).CheckedIf([this, step] { return GetZoomStep() == step; });
    }
    commands_.Add(Command::ZoomFactor, this, &TTXBase::CmZoomFactor);
}

QWidget* TTXBase::ViewWindow() const
{
    return dynamic_cast<QWidget*>(const_cast<TTXBase*>(this));
}

void TTXBase::SetWindowFont(const QFont& font, bool redraw)
{
    if (QWidget* window = ViewWindow()) {
        window->setFont(font);
        if (redraw)
            window->update();
    }
}

void TTXBase::CmZoomFactor()
{
    TZoomFactorDialog dialog(ViewWindow());
    if (dialog.exec() == QDialog::Accepted)
        SetZoom(dialog.Value());
}

TTXBase* GetTextView(QWidget* window)
{
    return dynamic_cast<TTXBase*>(window);
}

} // namespace quillet
