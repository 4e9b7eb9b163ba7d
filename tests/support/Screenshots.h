#pragma once
// For the programs that take screenshots of dialogs from the X server they run on (the scripts
// run them under Xvfb), given OUTPUT_FOLDER [UI_SCALE] on the command line.
#include <QString>

class QWidget;

namespace tl::test {

struct ShotsArguments {
    QString folder;   // made when missing
    int scale = 2;
    int failure = 0;   // the program's exit code when not 0: 2 for a wrong use, 1 for no folder
};

ShotsArguments ReadShotsArguments(int argc, char** argv, const char* program);
// Lets the widget paint, then writes what the screen shows of it to `file` and prints the path.
bool Shoot(QWidget& widget, const QString& file);

}  // namespace tl::test
