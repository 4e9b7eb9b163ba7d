#pragma once
// The one Qt application of a GoogleTest program, made by the first test that asks for it and
// deleted after the last test of the program: Qt lets go of its font database (fontconfig's) only
// when the application goes, and LeakSanitizer would report it otherwise.
// Declared only: with <QApplication> included, qApp would cast every application to a widget one.
class QApplication;
class QCoreApplication;

namespace tl::test {

// A QCoreApplication named `name`, or the application there is already.
QCoreApplication& CoreApplication(const char* name);
// A QApplication named `name` (for widgets), offscreen whatever the environment of the run; the
// application there is already when it is one. Fails the program when a QCoreApplication came
// first: that one cannot show widgets.
QApplication& WidgetApplication(const char* name);

}  // namespace tl::test
