/*
 * Finds controls by id and works them with simulated mouse and keys.
 */
#include "support/ui/controls.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace quillet {

void Click(const QWidget& window, int id)
{
    auto& button = Find<QAbstractButton>(window, id);
    // Near the left edge, where a check box has its mark: x is 8 for a width of 100 and 5 for a
    // width of 10.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(std::min(8, button.width() / 2), button.height() / 2));
}

void Retype(const QWidget& window, int id, const QString& text)
{
    auto& edit = Find<QLineEdit>(window, id);
    edit.setFocus();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, text);
}

} // namespace quillet
