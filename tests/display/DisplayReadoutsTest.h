/*
 * Qt Test runs these private slots as test cases; displayedSeconds alone takes its rows from a
 * _data slot, the others hold their values inline.
 */
#pragma once
#include <QObject>

namespace tl::test {

class DisplayReadoutsTest : public QObject {
    Q_OBJECT
private slots:
    void displayedSeconds_data();
    void displayedSeconds();
    void timeCells();
    void trackCells();
    void statusCells();
    void formatLine();
    void statusLine();
    void volumePercent();
    void marqueeScrollsFromTheSecondTickAndWraps();
    void marqueeHoldsStill();
    void marqueeRestartsForAnotherText();
};

}  // namespace tl::test
