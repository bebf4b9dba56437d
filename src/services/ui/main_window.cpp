/*
 * Shares the main frame and the active child window across the program and picks a parent for
 * dialogs from what is active.
 */
#include "services/ui/main_window.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace quillet {
namespace {

// A QPointer turns null when its widget is destroyed, so the getters then return null.
QPointer<QWidget> mainWindow;
QPointer<QWidget> activeChild;

} // namespace

void SetMainWindow(QWidget* frame)
{
    mainWindow = frame;
}

QWidget* GetMainWindow()
{
    return mainWindow;
}

void SetActiveChild(QWidget* child)
{
    activeChild = child;
}

QWidget* GetActiveChild()
{
    return activeChild;
}

QWidget* GetDialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return mainWindow;
}

} // namespace quillet
