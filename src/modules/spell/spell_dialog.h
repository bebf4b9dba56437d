#pragma once

#include "modules/spell/spell_session.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quillet {

/// The checker's dialog: the misspelled word in its line, the suggestions, and what to do with the word.
class TSpellDialog : public QDialog {
    Q_OBJECT

public:
    explicit TSpellDialog(QWidget* parent = nullptr);

    /// Shows the word and waits for the user's choice.
    TSpellChoice Ask(const std::string& word, const std::vector<std::string>& suggestions,
                     const TSpellContext& context);

private:
    QPushButton* AddButton(const QString& text, const char* name, TSpellChoice::Action action);
    void Choose(TSpellChoice::Action action);
    void UpdateButtons();

    QLabel* context_;
    QLineEdit* changeTo_;
    QListWidget* suggestions_;
    QPushButton* replace_ = nullptr;
    QPushButton* replaceAll_ = nullptr;
    QString word_;
    TSpellChoice::Action action_ = TSpellChoice::Action::Stop;
};

} // namespace quillet
