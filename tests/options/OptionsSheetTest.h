#pragma once
#include <QObject>

namespace tl::test {

// The "Options" sheet over a real player core: its pages, the rules of their numbers, the skin
// browse, the associations, the plug-ins list, OK and Cancel.
class OptionsSheetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesInOrderWithTabsAtTheBottom();
    void pagesShowTheSettings();
    void decoderNumbersAreClampedOnOk();
    void arrowsChangeOnlyTheText();
    void streamNumbersAreShownDoubled();
    void okSavesAtOnceAndTheEngineTakesItsPart();
    void cancelChangesNothing();
    void editsMadeElsewhereMeanwhileStay();
    void skinBrowseFillsTheEditAndLastDir();
    void skinBrowseCancelledChangesNothing();
    void associationsFollowTheRows();
    void pluginsPageConfiguresTheSelectedPlugin();
};

}  // namespace tl::test
