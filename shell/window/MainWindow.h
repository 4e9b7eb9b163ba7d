#pragma once
// The player's main window: the skinned display over the whole client area, the content area's
// children on top of it laid out by the display mode (the playlist pane and the two lyric panes),
// the command bar with the menus and the Ctrl accelerators, the timers that poll the player, the
// engine's events as the bridge hands them over, the tray icon while minimised, files dropped from
// a file manager, and the exit steps on close.
//
// The client area is the handheld's screen less its two 26-pixel bars: 240 x 268 at "UiScale" 1,
// twice that at the default scale of 2.
//
// User-interface thread only.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <array>
#include <map>
#include <memory>

#include "playlist/PlaylistPorts.h"
#include "shell/window/ContentLayout.h"
#include "skin/ScreenMetrics.h"

class QAction;
class QActionGroup;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace tl {

class BridgeDisplayModel;
class CommandDialogs;
class KeyInput;
class LyricsView;
class MprisService;
class PlayerBridge;
class PlayerDisplay;
class PlaylistPane;
class SearchLyricsDialog;
class SkinDefinition;
class WindowMenus;
class WindowPower;

class MainWindow : public QMainWindow, private PlaylistListener {
    Q_OBJECT
public:
    explicit MainWindow(PlayerBridge& bridge, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The client area a fresh window gets: 240 x 268 times "UiScale".
    QSize StartingClientSize() const;
    // The screen of the layout rules for the present client area.
    ScreenMetrics Screen() const;
    const ContentLayout& Layout() const { return layout_; }

    // Runs a command id as the menus, the accelerators and the display's taps do.
    void RunCommand(int id);
    // A second start's paths: the playlist is replaced and plays; empty, the window only comes
    // forward.
    void ReceiveCommandList(const QStringList& paths);
    // Files and folders dropped from a file manager: added, and the first of them played when
    // nothing plays.
    void AddDropped(const QList<QUrl>& urls);
    // Brings the window back from the tray or the task bar to the front.
    void Restore();
    // "Download Lyrics...": the "Search Lyrics" dialog for a playlist row.
    void OpenSearchLyrics(int row);
    SearchLyricsDialog* SearchLyrics() const { return searchLyrics_; }

    QWidget* PlaylistPaneWidget() const;
    QWidget* MainPane() const { return mainPane_; }
    QWidget* ComparisonPane() const { return comparisonPane_; }
    // The lyrics panes' view (sentence mode, the bubble).
    LyricsView* Lyrics() const { return lyrics_.get(); }
    QWidget* Display() const;
    QSystemTrayIcon* Tray() const { return tray_; }
    WindowMenus& Menus() const { return *menus_; }
    CommandDialogs& Dialogs() const { return *dialogs_; }
    // Arms or disarms the sleep timer (its dialog decides); while armed it ticks every 5 s.
    void SetSleepTimer(bool armed);
    bool SleepTimerActive() const;
    // The player on the session bus, and the screen and display power while it plays.
    MprisService* Mpris() const { return mpris_; }
    WindowPower* Power() const { return power_; }
    // The key map's buttons and hold mode.
    KeyInput* Keys() const { return keys_.get(); }

Q_SIGNALS:
    // The exit steps ran and the window closed: the program may end.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // PlaylistListener
    void OnEntryOpened(int32_t index, bool ok) override;
    void OnRefresh() override;
    void OnPlayEntry() override;
    void OnBusy(bool busy) override;
    void OnRowsCleared() override;

    void BuildTimers();
    void BuildSessionServices();
    void BuildTray();
    void BuildKeys();
    void ApplyDisplayMode();
    void ReloadSkin();
    // After the options sheet's OK: the skin file read again, the peak meter as "DrawPeek" says.
    void OnOptionsApplied();
    void ApplySkinColors();
    // "Always on top" from the setting, without moving or resizing the window.
    void ApplyTopMost();
    void OnSleepTimer();
    // "Sel2" under the display-mode button.
    void ShowModeMenu();
    void OnState(int state, bool error);
    void OnLevels(int left, int right);
    void OnStreamTitle();
    void OnPositionTimer();
    void OnVolumeTimer();
    void OnStreamTimer();
    void MinimiseToTray();
    void RedrawDisplay();
    int SelectedRow() const;
    // "Sel0" or "Sel1", the commands that act on the selected rows.
    void ShowRowMenu(QPoint globalPos, int selectedCount);
    void Trace(const QString& line) const;

    PlayerBridge& bridge_;
    std::unique_ptr<SkinDefinition> skin_;
    std::unique_ptr<BridgeDisplayModel> model_;
    QWidget* client_ = nullptr;
    PlayerDisplay* display_ = nullptr;
    PlaylistPane* pane_ = nullptr;
    std::unique_ptr<LyricsView> lyrics_;
    QWidget* mainPane_ = nullptr;
    QWidget* comparisonPane_ = nullptr;
    ContentLayout layout_;
    ScreenMetrics skinScreen_{0, 0, 0, 0};

    WindowMenus* menus_ = nullptr;        // child of this window
    CommandDialogs* dialogs_ = nullptr;   // child of this window
    QSystemTrayIcon* tray_ = nullptr;
    SearchLyricsDialog* searchLyrics_ = nullptr;   // made on first use, owned as a child

    QTimer* positionTimer_ = nullptr;   // 1: 333 ms
    QTimer* volumeTimer_ = nullptr;     // 4: 2000 ms
    QTimer* streamTimer_ = nullptr;     // 7: 250 ms while a stream prepares
    QTimer* sleepTimer_ = nullptr;      // 8: 5000 ms while the sleep timer is armed

    MprisService* mpris_ = nullptr;
    WindowPower* power_ = nullptr;
    std::unique_ptr<KeyInput> keys_;

    bool trace_ = false;
    bool exitAfterFirstPaint_ = false;
    bool painted_ = false;
    bool closing_ = false;
};

}  // namespace tl
