#pragma once

#include <QLabel>
#include <QLineEdit>

#include <string>
#include <string_view>

namespace quillet {

/// An edit line that never keeps blanks at the end of its text.
class TEditBox : public QLineEdit {
    Q_OBJECT

public:
    /// A limit of 0 or less sets none.
    explicit TEditBox(QWidget* parent = nullptr, int textLimit = 0);

    /// The text without its trailing blanks.
    void SetText(std::string_view text);
    void SetText(int number);
    std::string GetText() const;
    /// The number that the text begins with, 0 when it begins with none.
    int GetInt() const;

    /// Tab is typed into the line instead of moving the focus.
    void SetWantTab(bool want) { wantTab_ = want; }
    bool GetWantTab() const { return wantTab_; }

protected:
    bool event(QEvent* event) override;

private:
    bool wantTab_ = false;
};

/// A static text that never keeps blanks at the end of its text.
class TStaticBox : public QLabel {
    Q_OBJECT

public:
    explicit TStaticBox(QWidget* parent = nullptr);

    void SetText(std::string_view text);
    void SetText(int number);
    std::string GetText() const;
    int GetInt() const;
};

} // namespace quillet
