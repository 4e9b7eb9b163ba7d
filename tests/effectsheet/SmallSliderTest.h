/*
 * Declares the Qt test class whose private slots QTest runs in declared order; the slot ending in
 * _data fills the rows that its namesake fetches one by one.
 */
#pragma once
#include <QObject>

namespace tl::test {

class SmallSliderTest : public QObject {
    Q_OBJECT
private slots:
    void thumbSitsAtItsPosition();
    void keysMoveByTheirSteps_data();
    void keysMoveByTheirSteps();
    void stylusPicksThePositionUnderIt();
    void programChangesAndSameValuesSendNothing();
    void eachSliderKeepsItsOwnBackground();
    void emptyRangeKeepsThumbAtTopWithoutTick();
    void positionWithoutRedrawDoesNotRepaint();
    void focusFrameShowsOnlyWhileFocused();
    void builtInThumbComesAtTheScaledSize();
};

}  // namespace tl::test
