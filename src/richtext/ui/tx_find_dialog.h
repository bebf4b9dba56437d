#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillet {

class TTX;

/// Finds text in a control, and replaces it when the control may be edited. It stays open beside the control.
class TTXFindDialog : public QDialog {
    Q_OBJECT

public:
    explicit TTXFindDialog(TTX& control);

    void SetReplacing(bool replacing);
    void SetFindText(const QString& text);

    bool FindNext();
    /// Replaces the found text when it is selected, then finds the next.
    bool Replace();
    int ReplaceAll();

private:
    int Flags() const;

    TTX& control_;
    QLineEdit* find_;
    QLineEdit* replace_;
    QLabel* replaceLabel_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWords_;
    QCheckBox* backwards_;
    QPushButton* replaceButton_;
    QPushButton* replaceAllButton_;
    QLabel* status_;
};

} // namespace quillet
