#pragma once

// Answers the spell checker's dialog through real clicks, one step for each misspelled word it shows.

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace quillet::testing_spell {

struct TStep {
    /// The word that the dialog must show.
    std::string word;
    /// The object name of the button to click.
    std::string button;
    /// Typed into "Change to" first, unless empty; a suggestion is picked instead when `pick` is set.
    std::string typed;
    std::string pick;
};

/// While it lives, plays its steps on each spell dialog shown; a dialog past the last step is closed and counts as a
/// failure.
class TDialogScript {
public:
    explicit TDialogScript(std::vector<TStep> steps) : steps_(steps.begin(), steps.end())
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }
    ~TDialogScript() { EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps were not played"; }

    /// The suggestions and the context of every dialog shown, in order.
    std::vector<std::vector<std::string>> suggestions;
    std::vector<std::string> contexts;

private:
    void Poll()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible() || dialog->objectName() != "spellDialog")
            return;
        auto* list = dialog->findChild<QListWidget*>("suggestions");
        std::vector<std::string> offered;
        for (int row = 0; row < list->count(); ++row)
            offered.push_back(list->item(row)->text().toStdString());
        suggestions.push_back(offered);
        contexts.push_back(dialog->findChild<QLabel*>("context")->text().toStdString());
        if (steps_.empty()) {
            ADD_FAILURE() << "an unexpected word: " << dialog->findChild<QLabel*>("context")->text().toStdString();
            QTest::mouseClick(dialog->findChild<QPushButton*>("close"), Qt::LeftButton);
            return;
        }
        const TStep step = steps_.front();
        steps_.pop_front();
        const QString context = dialog->findChild<QLabel*>("context")->text();
        EXPECT_TRUE(context.contains(QString::fromStdString("<b>" + step.word + "</b>")))
            << "wanted " << step.word << " in " << context.toStdString();
        if (!step.pick.empty()) {
            const auto items = list->findItems(QString::fromStdString(step.pick), Qt::MatchExactly);
            EXPECT_FALSE(items.isEmpty()) << step.pick << " is not suggested for " << step.word;
            if (!items.isEmpty())
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
        }
        if (!step.typed.empty()) {
            auto* changeTo = dialog->findChild<QLineEdit*>("changeTo");
            changeTo->selectAll();
            QTest::keyClick(changeTo, Qt::Key_Delete);
            // Key events that carry their text, which QTest's own typing limits to ASCII.
            for (const QChar c : QString::fromStdString(step.typed)) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(changeTo, &press);
                QApplication::sendEvent(changeTo, &release);
            }
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromStdString(step.button)), Qt::LeftButton);
    }

    std::deque<TStep> steps_;
    QTimer timer_;
};

} // namespace quillet::testing_spell
