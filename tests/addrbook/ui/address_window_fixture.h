/*
 * Supplies the input helpers and a dark palette for tests that drive address windows. The helpers
 * find a control by id or take the list itself, then send Qt test events, so the widget's own
 * handlers run as they do for real input.
 */
#pragma once

#include "../address_fixture.h"
#include "fhtool/ui/col_list_box.h"
#include "services/ui/control_id.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QTest>

#include <string>

namespace quillet {

/// Clicks the control of that id, which must be enabled.
inline void Press(QWidget& dialog, int id)
{
    auto* button = FindControlAs<QAbstractButton>(dialog, id);
    // A failed ASSERT leaves only this helper; the calling test carries on after it.
    ASSERT_NE(button, nullptr) << "control " << id;
    ASSERT_TRUE(button->isEnabled()) << "control " << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void ClickRow(TColListBox& list, int row, Qt::KeyboardModifiers modifiers = {})
{
    // Within the first column: the row's rectangle runs on past the last one.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, QPoint(10, list.GetItemRect(row).center().y()));
}

// The row must exist, since its item's rectangle gives the point to click.
inline void ClickItem(QListWidget& list, int row, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualItemRect(list.item(row)).center());
}

inline void Type(QWidget& dialog, int id, const std::string& text)
{
    auto* edit = FindControlAs<QLineEdit>(dialog, id);
    ASSERT_NE(edit, nullptr) << "control " << id;
    // Selecting first makes the typed text replace the old content. An empty text sends no keys
    // and so leaves the field as it was.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(text));
}

/// A dark palette, to look at the windows as users of dark desktops see them.
inline QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(50, 50, 50));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(60, 60, 64));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(38, 79, 120));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    // The disabled colours have to come last: setColor without a group sets the role for every
    // group and would overwrite them.
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    return dark;
}

} // namespace quillet
