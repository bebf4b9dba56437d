#pragma once

#include "services/ui/dialog.h"

class QCheckBox;
class QComboBox;

namespace quillet {

struct TMessProperties;
class TFilingCabinetTable;

/// Shows and changes the properties of one message: sent state, receipts, priority, filing cabinet, encoding,
/// encryption and the rich text formats to send. The properties change only when the dialog ends with OK.
class TMessPropertiesDlg : public TDialog {
    Q_OBJECT

public:
    TMessPropertiesDlg(QWidget* parent, TMessProperties& properties, TFilingCabinetTable& cabinets);

    void accept() override;

protected:
    void SetupWindow() override;

private:
    void SetupControls();
    void StoreValues();

    TMessProperties& properties_;
    TFilingCabinetTable& cabinets_;
    QCheckBox* sent_;
    QCheckBox* deliveryReceipt_;
    QCheckBox* readReceipt_;
    QComboBox* priority_;
    QComboBox* cabinet_;
    QComboBox* encoding_;
    QComboBox* encryption_;
    QCheckBox* html_;
    QCheckBox* rtf_;
    QCheckBox* etf_;
    QCheckBox* tx_;
    QCheckBox* vCard_;
};

} // namespace quillet
