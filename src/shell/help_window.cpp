/*
 * Shows the help pages in one shared window and routes help requests to it. `InstallHelpWindow`
 * registers a handler that passes a topic to `ShowTopic`, which loads the page or puts up a note.
 * F1 in an open menu reaches the same handler through an event filter, and clicked links return
 * through `FollowLink`. `topic_` has to follow each change of page, whichever path caused it.
 */
#include "shell/help_window.h"

#include "services/ui/command_actions.h"
#include "services/ui/desktop.h"
#include "services/ui/help.h"
#include "shell/help_topics.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quillet {
namespace {

constexpr QSize kDefaultSize{620, 520};

QString HelpDirectory()
{
    return QString::fromStdString(GetHelpDirectory().native());
}

/// The topic of a page "N.html", or -1.
int TopicOfPage(const QString& page)
{
    // Only the last part of the path counts, so "help/13.html" is read like "13.html".
    const QString name = QFileInfo(page).fileName();
    if (!name.endsWith(".html"))
        return -1;
    bool ok = false;
    // Cuts the five characters of ".html": "13.html" leaves "13" and gives 13, while "index.html"
    // fails to convert and gives -1.
    const int topic = name.chopped(5).toInt(&ok);
    return ok && topic >= 0 ? topic : -1;
}

/// The topic of the command that a menu entry runs.
int TopicOfAction(const QAction* action)
{
    for (const auto& [id, topic] : GetCommandHelpTopics()) {
        // Compares addresses, so this works only for menus that hold the very actions
        // `TCommandActions` hands out. Other entries fall through to the contents page.
        if (TCommandActions::Get().Action(id) == action)
            return topic;
    }
    return kHelpContents;
}

/// F1 in an open menu shows the page of the entry under the mouse or the keyboard.
class TMenuHelpFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        // The filter sits on the application and sees the events of all its objects. The event
        // type is tested before the cast to `QKeyEvent`, which is valid only for key events.
        if (!menu || event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        // Read before the menus close, while the entry is still the active one.
        const int topic = TopicOfAction(menu->activeAction());
        // Sub-menus are popups of their own, so closing goes on until none is open. An open popup
        // would keep grabbing mouse and keyboard input from the help window.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        ShowHelpTopic(nullptr, topic);
        // Stops the key here, so the menu does not handle it as well.
        return true;
    }
};

} // namespace

THelpWindow::THelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)), back_(new QPushButton(tr("&Back"), this))
{
    setWindowTitle(tr("Quillet Help"));
    setObjectName("helpWindow");
    browser_->setObjectName("helpPage");
    // The browser then only reports a clicked link, and `FollowLink` decides where it goes.
    browser_->setOpenLinks(false);
    // Lets `ShowPage` pass a bare file name such as "13.html".
    browser_->setSearchPaths({HelpDirectory()});
    auto* contents = new QPushButton(tr("&Contents"), this);
    contents->setObjectName("helpContents");
    back_->setObjectName("helpBack");
    back_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);
    resize(kDefaultSize);

    connect(browser_, &QTextBrowser::anchorClicked, this, &THelpWindow::FollowLink);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
    connect(back_, &QPushButton::clicked, this, [this] {
        browser_->backward();
        // Going back moves the browser without `ShowPage`, so the topic is worked out again from
        // the page now shown.
        topic_ = TopicOfPage(browser_->source().path());
    });
    connect(contents, &QPushButton::clicked, this, [this] { ShowTopic(kHelpContents); });
}

void THelpWindow::ShowTopic(int topic)
{
    const QString page = QString::fromStdString(HelpPageName(topic));
    if (!QFileInfo::exists(QDir(HelpDirectory()).filePath(page))) {
        // No page is shown, so the topic asked for is not kept. The link in the note passes
        // through `FollowLink` like a link on a page.
        topic_ = -1;
        browser_->setHtml(tr("<h1>Quillet Help</h1><p>There is no help page for topic %1.</p>"
                             "<p><a href=\"%2\">Help contents</a></p>")
                              .arg(topic)
                              .arg(QString::fromStdString(HelpPageName(kHelpContents))));
        return;
    }
    ShowPage(page);
}

void THelpWindow::ShowPage(const QString& page)
{
    browser_->setSource(QUrl(page));
    topic_ = TopicOfPage(page);
}

void THelpWindow::FollowLink(const QUrl& link)
{
    // A relative link to a numbered page goes through `ShowTopic`, so a missing target brings up
    // the note.
    if (link.isRelative() && TopicOfPage(link.path()) >= 0) {
        ShowTopic(TopicOfPage(link.path()));
        return;
    }
    // Links with other schemes, and relative ones that name no topic page, do nothing.
    if (link.scheme() == "http" || link.scheme() == "https" || link.scheme() == "mailto")
        OpenUrlWithDesktop(link);
}

THelpWindow& THelpWindow::Shared()
{
    static QPointer<THelpWindow> window;
    // Closing the window deletes it and clears the `QPointer`, so the next request builds a new
    // one. Callers must not keep the reference past a close.
    if (!window) {
        window = new THelpWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *window;
}

void InstallHelpWindow()
{
    static QPointer<TMenuHelpFilter> menuHelp;
    // A repeated call adds no second filter. The filter belongs to `qApp`, which must exist by
    // now.
    if (!menuHelp) {
        menuHelp = new TMenuHelpFilter(qApp);
        qApp->installEventFilter(menuHelp);
    }
    SetHelpHandler([](QWidget*, int topic) {
        THelpWindow& window = THelpWindow::Shared();
        window.ShowTopic(topic);
        window.show();
        window.raise();
        window.activateWindow();
    });
}

} // namespace quillet
