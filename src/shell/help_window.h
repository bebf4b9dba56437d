#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QPushButton;

namespace quillet {

/// The window over the help pages. Links between pages move within it; other links go to the desktop's opener.
class THelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit THelpWindow(QWidget* parent = nullptr);

    /// Shows the page of the topic, or a note that there is none.
    void ShowTopic(int topic);
    /// The topic of the page shown; -1 when the topic had no page.
    int GetCurrentTopic() const { return topic_; }
    QTextBrowser& GetBrowser() const { return *browser_; }

    /// The program's one help window, made on first use.
    static THelpWindow& Shared();

private:
    void FollowLink(const QUrl& link);
    void ShowPage(const QString& page);

    QTextBrowser* browser_;
    QPushButton* back_;
    int topic_ = -1;
};

/// Makes help requests of every window and dialog open the shared help window.
void InstallHelpWindow();

} // namespace quillet
