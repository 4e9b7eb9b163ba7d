/*
 * Qt Test finds these private slots through the meta-object and calls each _data slot before its
 * partner, which then runs once per row.
 */
#pragma once
#include <QObject>

namespace tl::test {

class DisplayLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void tableRectangles_data();
    void tableRectangles();
    void landscapeFollowsTheScreen();
    void noSliderWithoutItsStrips();
    void buttonHits_data();
    void buttonHits();
    void seekTargets_data();
    void seekTargets();
    void volumeFromX_data();
    void volumeFromX();
    void knobAndFill();
    void markBoxes();
};

}  // namespace tl::test
