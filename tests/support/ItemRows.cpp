/*
 * Turns model rows and UTF-16 strings into comparable string lists, and delivers handmade mouse
 * events.
 */
#include "tests/support/ItemRows.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tl::test {

QStringList RowTexts(const QAbstractItemModel& model) {
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i) out.push_back(model.index(i, 0).data().toString());
    return out;
}

QStringList Strings(const std::vector<std::u16string>& texts) {
    QStringList out;
    for (const auto& s : texts) out.push_back(QString::fromStdU16String(s));
    return out;
}

// `pos` is in the widget's own coordinates. `button` is the one that changed and `buttons` those
// held: a left drag's move has NoButton and LeftButton.
void SendMouse(QWidget* to, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), QPointF(to->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &e);
}

}  // namespace tl::test
