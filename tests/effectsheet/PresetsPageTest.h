/*
 * Declares the Presets page tests for Qt Test, which runs the private slots in the order they are
 * declared.
 */
#pragma once
#include <QObject>

namespace tl::test {

class PresetsPageTest : public QObject {
    Q_OBJECT
private slots:
    void loadedPresetShowsOnTheEqualizerPage();
    void enterAndDoubleClickLoadToo();
    void saveWritesTheChosenGroupsAndSelectsTheRow();
    void saveStartsFromTheSelectedRowAndCancelChangesNothing();
    void saveUnderAnotherCaseReplacesTheExistingPreset();
    void emptyNameIsSavedAsADotFile();
    // Not a test itself: Qt Test calls it to get the rows for the slot of the same name without
    // _data.
    void nameCheckKeepsTheDialogOpen_data();
    void nameCheckKeepsTheDialogOpen();
    void deleteRemovesFileAndRow();
    void dottedNameListsUpToItsDot();
};

}  // namespace tl::test
