#pragma once
// The "Buttons" options page: the commands a key may run and the key of each. The page takes
// the next key pressed for the selected row when it becomes visible, and again after Return in
// the list ("Press any key..."); a key given to a row leaves whatever row had it. "Un-map" (the
// list's context menu) clears a row, "Reset" gives the three default bindings. Apply writes the
// rows into the key map of the sheet's copy, with the "Un-map buttons during background play"
// box into "ReleaseKeyMap".
//
// Objects: "keyList" (columns "Functions" and "Key"), "releaseKeyMap", "keyStatus", "reset", and
// the context menu "keyMenu" with its action "unmap".
//
// User-interface thread only.
#include "dialogs/OptionsPage.h"
#include "settings/ButtonAssignments.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace tl {

class ButtonsPage : public OptionsPage {
    Q_OBJECT
public:
    explicit ButtonsPage(const MainSettings& settings, QWidget* parent = nullptr);

    QString Title() const override;
    void Apply(MainSettings& settings) override;

    QTreeWidget* List() const { return list_; }
    // The working rows as the page shows them.
    const ButtonAssignments& Rows() const { return rows_; }
    // True while the next key press goes to the selected row.
    bool Capturing() const { return armed_; }

    // The selected row loses its key.
    void UnmapSelected();
    // Action, Left and Right on Play/Pause, Rew and FF; every other row cleared.
    void Reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // prompt: the status line asks for a key (Return in the list); the page's own arming on
    // becoming visible keeps "Action=Select".
    void Arm(bool prompt);
    void Disarm();
    bool CaptureKey(QObject* watched, int qtKey, Qt::KeyboardModifiers modifiers);
    void ShowRows();
    void FitColumns();
    void ShowKeyMenu(const QPoint& at);

    ButtonAssignments rows_;
    QTreeWidget* list_ = nullptr;
    QCheckBox* release_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* reset_ = nullptr;
    bool armed_ = false;
    bool prompted_ = false;
};

}  // namespace tl
