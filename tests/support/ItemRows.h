#pragma once
// For the list views' tests: the texts a model shows, the same for a list of strings, and mouse
// events sent straight to a widget (a drag's steps, which QTest cannot hold between calls).
#include <QEvent>
#include <QPoint>
#include <QStringList>
#include <string>
#include <vector>

class QAbstractItemModel;
class QWidget;

namespace tl::test {

// The display text of every row, first column, top to bottom.
QStringList RowTexts(const QAbstractItemModel& model);
QStringList Strings(const std::vector<std::u16string>& texts);
void SendMouse(QWidget* to, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons);

}  // namespace tl::test
