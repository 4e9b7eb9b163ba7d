/*
 * Declares tests of which region a shown display repaints after a change, and of what its own
 * timers do.
 */
#pragma once
#include <QObject>

namespace tl::test {

class PlayerDisplayRefreshTest : public QObject {
    Q_OBJECT
private slots:
    // Supplies the element number and expected area for each row.
    void eachInvalidationRepaintsItsElementOnly_data();
    void eachInvalidationRepaintsItsElementOnly();
    void positionRefreshRepaintsOnlyWhatChanged();
    void statusLineRefreshOnlyForUrls();
    void volumeAndPeakRefreshSkipTheUnchanged();
    void marksRepaintWhereTheyWereAndWhereTheyGo();
    void marqueeTimerRunsForLongTitles();
    void volumeMessageEndsByItself();
};

}  // namespace tl::test
