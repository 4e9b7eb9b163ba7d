/*
 * Checks that settings fill the page and change only on Apply.
 */
#pragma once
#include <QObject>

namespace tl::test {

class LyricsSettingPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void appliedWithNothingSelectedStoresDefaults();
    void encodingListInItsOrder_data();
    void encodingListInItsOrder();
    void alignmentListInItsOrder();
    void browseFillsTheFolder();
    void folderTheLocaleCannotShowIsStoredExactly();
    void tooLongFolderIsRefused();
    // Applying after a declined edit keeps the font generation; after a confirmed one, it rises by
    // one.
    void previewOpensTheFontEditorAndApplyRemakesTheFont();
    void appliedFontReachesTheLyricsView();
};

}  // namespace tl::test
