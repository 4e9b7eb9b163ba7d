/*
 * Drives font dialogs through their widgets and checks the resulting record and preview.
 */
#pragma once
#include <QObject>

namespace tl::test {

class FontDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt feeds these rows to the slot named without _data.
    void sizeAndHeightAtTwoResolutions_data();
    void sizeAndHeightAtTwoResolutions();
    void sizesOfTheListAndTypedSizes();
    void boxesRoundTripIntoTheRecord();
    void clearTypeDrawsSmoothGlyphs();
    void facesOfTheSystemAndUnknownFaces();
    void okReturnsTheEditAndCancelLeavesTheRecord();
};

}  // namespace tl::test
