#pragma once
#include <QObject>

namespace tl::test {

// The main window and the "Options..." command: the sheet opens from the command, and after OK
// the window reads the skin file again and shows the peak meter as "DrawPeek" now says.
class OptionsWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void okReappliesTheSkinAndThePeakMeter();
    void cancelLeavesTheWindowAsItWas();
};

}  // namespace tl::test
