/*
 * Declares a Qt Test class whose private slots the framework runs as test functions; a slot ending
 * in _data supplies the rows for the slot named without that suffix.
 */
#pragma once
#include <QObject>

namespace tl::test {

class PlayerDisplayTapTest : public QObject {
    Q_OBJECT
private slots:
    void buttonsPostTheirCommands_data();
    void buttonsPostTheirCommands();
    void pressSlidOffPostsNothing();
    void pressSlidOffAndBackPosts();
    void timeTapTogglesReverse();
    void peakTapTogglesTheMeter();
    void titleTapSeeks();
    void seekBandEdges_data();
    void seekBandEdges();
    void volumeDrag();
    void oldSkinBottomRightDoesNothing();
    void altAndOtherButtonsAreLeftAlone();
    void tapsFollowTheScale();
};

}  // namespace tl::test
