/*
 * Polls from the event loop, which a blocking dialog keeps running while the test's own code
 * waits.
 */
#include "support/ui/modal.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace quillet {
namespace {

constexpr int kPollMilliseconds = 10;

} // namespace

void WhenModal(std::function<void(QWidget&)> act)
{
    auto* timer = new QTimer(qApp);
    auto pending = std::make_shared<std::function<void(QWidget&)>>(std::move(act));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pending] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before the call, since `act` may run an event loop in which another tick would
        // call it again.
        timer->stop();
        timer->deleteLater();
        (*pending)(*modal);
    });
    timer->start(kPollMilliseconds);
}

} // namespace quillet
