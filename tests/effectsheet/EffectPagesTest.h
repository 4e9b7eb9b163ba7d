/*
 * Declares the effect page tests for Qt Test, which runs each private slot as a test of its own,
 * so a new test must be declared among them.
 */
#pragma once
#include <QObject>

namespace tl::test {

class EffectPagesTest : public QObject {
    Q_OBJECT
private slots:
    void sheetHasItsPagesWithTabsAtTheBottom();
    void showEffectSheetRunsModally();
    void preampAtTheTopGivesZero();
    void bandSliderChangesItsBandOnly();
    void flatGivesNeutralEverywhere();
    void equalizerBoxKeepsTheBands();
    void pagesShowTheEngineWithoutWritingIt();
    void surroundRatesReachTheEngine();
    void reverbStepsGiveDelayAndRate();
    void bassBoostReachesTheEngine();
};

}  // namespace tl::test
