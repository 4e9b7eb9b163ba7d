#pragma once
#include <QObject>

namespace tl::test {

// The pages' number rules and the merge of a sheet's edits into the live settings.
class OptionsRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arrowSteps();
    void typedNumbersToStore();
    void editsTakeOnlyWhatTheSheetChanged();
    void editsRemoveWhatTheSheetCleared();
};

}  // namespace tl::test
