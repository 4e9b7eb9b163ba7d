/*
 * Declares the painting tests; Qt Test finds the private slots through the meta-object and runs
 * them in the order declared.
 */
#pragma once
#include <QObject>

namespace tl::test {

class PlayerDisplayPaintTest : public QObject {
    Q_OBJECT
private slots:
    // Runs first and supplies the scale factors; Qt Test pairs it with the next slot by its name.
    void rectanglesHold_data();
    void rectanglesHold();
    void timeAt110MinutesShows10();
    void trackNumberWrapsAt1000();
    void timeReverseWithHalfASecondLeft();
    void playOptionsAndStatusIcon();
    void peakMeterOnlyWithDrawPeek();
    void pressedButtonLooksPushed();
    void oldSkinButtonsAreFramedWhenPressed();
    void backgroundDoublesCrisply();
    void displayPanel();
    void formatLine();
    void titleAndStatusLines();
    void holdMessageReplacesTheTitle();
    void volumeMessageWithItsBar();
    void titleMarqueeSteps();
};

}  // namespace tl::test
