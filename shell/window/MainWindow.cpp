/*
 * Builds the player's window and joins its widgets, timers and menus to the playback core behind
 * the bridge. User actions funnel into RunCommand, which offers an id to one handler after another
 * and passes what is left to the core. Changes come back through the bridge's signals and the
 * playlist listener calls, while timers poll the position and volume. A resize of the client area
 * drives the layout: the skin is fitted to the new screen first, then the panes are placed.
 * Closing stops the timers before the core is told to exit.
 */
#include "shell/window/MainWindow.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "dialogs/SearchLyricsDialog.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistListenerFanout.h"
#include "platform/Tick.h"
#include "settings/MainSettings.h"
#include "shell/Commands.h"
#include "shell/SleepTimer.h"
#include "shell/window/BridgeDisplayModel.h"
#include "shell/window/CommandDialogs.h"
#include "shell/window/KeyInput.h"
#include "shell/window/LyricsPane.h"
#include "shell/window/LyricsView.h"
#include "shell/window/MprisService.h"
#include "shell/window/PlayerBridge.h"
#include "shell/window/PlaylistModel.h"
#include "shell/window/PlaylistPane.h"
#include "shell/window/WindowCommands.h"
#include "shell/window/WindowMenus.h"
#include "shell/window/WindowPower.h"
#include "skin/PlayerDisplay.h"
#include "skin/Skin.h"

namespace tl {

namespace {

constexpr int kPositionPeriodMs = 333;
constexpr int kVolumePeriodMs = 2000;
constexpr int kStreamPeriodMs = 250;

// The client area of the handheld's screen between its two bars, at 96 DPI.
constexpr int kClientWidth = 240;
constexpr int kClientHeight = 268;

// "UiScale" outside this range is taken as the default: a broken setting must not make the
// window unusably small or larger than any screen.
int SaneScale(int s) { return (s >= 1 && s <= 4) ? s : 2; }

// The numbers are those the rest of the window compares bridge_.State() with, such as 3 in
// OnStreamTimer.
const char* StateName(int s) {
    switch (s) {
    case 0: return "Stopped";
    case 1: return "Playing";
    case 2: return "Paused";
    case 3: return "Preparing";
    }
    return "?";
}

}  // namespace

MainWindow::MainWindow(PlayerBridge& bridge, QWidget* parent)
    : QMainWindow(parent), bridge_(bridge) {
    trace_ = qEnvironmentVariableIsSet("TUNELUME_TRACE_EVENTS");
    exitAfterFirstPaint_ = qEnvironmentVariableIsSet("TUNELUME_EXIT_AFTER_FIRST_PAINT");
    setWindowTitle(QStringLiteral("Tunelume"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("tunelume"), QIcon(QStringLiteral(":/artwork/tunelume-256.png"))));
    setAcceptDrops(true);

    client_ = new QWidget(this);
    client_->installEventFilter(this);
    setCentralWidget(client_);

    model_ = std::make_unique<BridgeDisplayModel>(bridge_, this, [this](uint16_t id) { RunCommand(id); });
    // The client widget has not been given its real size yet, so the starting size is used and
    // Screen() supplies only the DPI. If the first resize arrives with these same values,
    // ReloadSkin finds nothing changed and does not read the skin twice.
    skinScreen_ = ScreenMetrics::ForClient(StartingClientSize().width(), StartingClientSize().height(),
                                           Screen().dpiX, Screen().dpiY);
    skin_ = std::make_unique<SkinDefinition>(skinScreen_);
    skin_->Load(bridge_.SkinFile().toStdU16String());

    display_ = new PlayerDisplay(*skin_, *model_, client_);
    display_->installEventFilter(this);
    pane_ = new PlaylistPane(bridge_.List(), *skin_, client_);
    connect(pane_, &PlaylistPane::closeRequested, this, &QWidget::close);
    connect(pane_, &PlaylistPane::contextMenuRequested, this, &MainWindow::ShowRowMenu);
    lyrics_ = std::make_unique<LyricsView>(bridge_, client_);
    mainPane_ = lyrics_->MainPane();
    comparisonPane_ = lyrics_->ComparisonPane();
    connect(lyrics_.get(), &LyricsView::restoreRequested, this, [this] { RunCommand(kCmdShowHide); });
    connect(&bridge_, &PlayerBridge::lyricsReloaded, this, [this] {
        // Update repaints only when the model reports a change; the reloaded text has to be drawn
        // even when it does not.
        lyrics_->Update();
        lyrics_->InvalidatePanes();
    });

    // The pane's rows first, so the window's own part of a change sees them up to date.
    bridge_.Listeners().Add(&pane_->Model());
    bridge_.Listeners().Add(this);
    connect(&bridge_, &PlayerBridge::stateChanged, this, &MainWindow::OnState);
    connect(&bridge_, &PlayerBridge::levels, this, &MainWindow::OnLevels);
    connect(&bridge_, &PlayerBridge::streamTitleChanged, this, &MainWindow::OnStreamTitle);
    connect(&bridge_, &PlayerBridge::optionsApplied, this, &MainWindow::OnOptionsApplied);

    menus_ = new WindowMenus(bridge_, this, [this](int id) { RunCommand(id); });
    menus_->BuildBar(menuBar());
    menus_->BuildAccelerators(this);
    dialogs_ = new CommandDialogs(bridge_, this);
    dialogs_->SetPlaylistView(pane_);
    BuildTimers();
    ApplyTopMost();
    BuildSessionServices();
    BuildKeys();

    const QSize client = StartingClientSize();
    // The menu bar's height is added on top, so at scale 2 the client area itself gets 480 by 536.
    resize(client.width(), client.height() + menuBar()->sizeHint().height());
    // The saved position, when it still lies on a screen (a monitor may have gone).
    const QPoint saved = bridge_.WindowPosition();
    if (QGuiApplication::screenAt(saved + QPoint(8, 8))) move(saved);
    // The skin was read for the starting size; the client area's first resize places the display
    // and the children.
    ApplySkinColors();
}

MainWindow::~MainWindow() {
    // Both listeners leave before the members and child widgets are destroyed. The pane is a child
    // deleted later by the base class, so its model is still valid here.
    bridge_.Listeners().Remove(this);
    bridge_.Listeners().Remove(&pane_->Model());
}

QSize MainWindow::StartingClientSize() const {
    const int s = SaneScale(bridge_.UiScale());
    return {kClientWidth * s, kClientHeight * s};
}

ScreenMetrics MainWindow::Screen() const {
    const int s = SaneScale(bridge_.UiScale());
    // The scale works through the DPI: 96 at scale 2 is passed on as 192, so sizes derived from
    // the DPI grow with the window.
    const int dpiX = logicalDpiX() * s, dpiY = logicalDpiY() * s;
    const QSize c = client_ ? client_->size() : StartingClientSize();
    return ScreenMetrics::ForClient(c.width(), c.height(), dpiX, dpiY);
}

QWidget* MainWindow::PlaylistPaneWidget() const { return pane_; }

QWidget* MainWindow::Display() const { return display_; }

// --- commands

int MainWindow::SelectedRow() const { return pane_->SelectedRow(); }

void MainWindow::ShowRowMenu(QPoint globalPos, int selectedCount) {
    // A null menu means there is nothing to offer for this selection, and nothing opens.
    if (std::unique_ptr<QMenu> menu = menus_->MakeRowMenu(selectedCount)) menu->exec(globalPos);
}

void MainWindow::ShowModeMenu() {
    std::unique_ptr<QMenu> menu = menus_->MakeModeMenu();
    // Under the display-mode button when the command bar shows it, else at the window's corner.
    QPoint at = mapToGlobal(QPoint(width(), menuBar()->height()));
    if (QWidget* corner = menuBar()->cornerWidget())
        at = corner->mapToGlobal(QPoint(corner->width(), corner->height()));
    // The point found above is where the menu's right edge belongs, so its width is taken off to
    // get the left edge.
    menu->exec(at - QPoint(menu->sizeHint().width(), 0));
}

void MainWindow::OpenSearchLyrics(int row) {
    // A negative row means that no entry is selected.
    if (row < 0) return;
    // Made once and reused: it keeps its rows for the next opening on the same entry.
    if (!searchLyrics_) searchLyrics_ = new SearchLyricsDialog(bridge_, this);
    searchLyrics_->OpenForEntry(row);
}

void MainWindow::RunCommand(int id) {
    // The first handler to return true ends the command, so the order of these steps decides who
    // gets an id. The pointers are checked because menus and accelerators are wired to this method
    // before the constructor makes either object.
    if (power_ && power_->RunCommand(id)) return;
    if (keys_ && keys_->RunCommand(id)) return;
    switch (id) {
    case kCmdExit:
        close();
        return;
    case kCmdShowHide:
        if (isVisible() && !isMinimized()) showMinimized();
        else Restore();
        return;
    case kCmdLyricsMode:
        bridge_.SetShowMode(NextShowMode(bridge_.ShowMode()));
        ApplyDisplayMode();
        return;
    case kCmdPlay:
        bridge_.ExecuteCommand(kCmdPlayPause, SelectedRow());
        RedrawDisplay();
        return;
    case kCmdPlayStop: {
        // "Play/Pause", except that on the playing entry itself it stops.
        const int state = bridge_.State();
        const int row = SelectedRow();
        // With row 4 selected and entry 4 playing or paused, the command becomes a stop; with row
        // 5 selected it becomes play/pause. The chosen id runs through RunCommand again from the
        // top, so it meets the same handlers as a direct command.
        const bool onCurrent = row >= 0 && row == bridge_.CurrentIndex() && (state == 1 || state == 2);
        RunCommand(onCurrent ? kCmdStop : kCmdPlayPause);
        return;
    }
    case kCmdAlwaysOnTop:
        // The core changes the setting first, because ApplyTopMost reads it back to decide the
        // window flag.
        bridge_.ExecuteCommand(id);
        ApplyTopMost();
        return;
    case kCmdModeMenu:
        ShowModeMenu();
        return;
    case kCmdOneSentence:
    case kCmdScrollSentence:
    case kCmdMultiSentence:
        lyrics_->SetSentenceMode(id == kCmdOneSentence ? 0 : id == kCmdScrollSentence ? 1 : 2);
        return;
    // The row commands go through the pane, which keeps the selection on the moved row and
    // selects the focused row after a delete.
    case kCmdUp:
        pane_->MoveSelectedUp();
        return;
    case kCmdDown:
        pane_->MoveSelectedDown();
        return;
    case kCmdDelete:
        pane_->DeleteSelected();
        return;
    case kCmdDeleteAll:
        pane_->DeleteAll();
        return;
    case kCmdDownloadLyrics:
        OpenSearchLyrics(SelectedRow());
        return;
    default:
        break;
    }
    // The position in the table is the display mode itself: a match at index 3 stores mode 3.
    for (int m = 0; m < 5; ++m) {
        if (id == kShowModeCommands[m]) {
            bridge_.SetShowMode(m);
            ApplyDisplayMode();
            return;
        }
    }
    if (dialogs_->Run(id, SelectedRow())) {
        RedrawDisplay();
        return;
    }
    // Ends the periodic status line redraws at once instead of waiting for the state event.
    if (id == kCmdStop) streamTimer_->stop();
    bridge_.ExecuteCommand(id, SelectedRow());
    if (id == kCmdVolumeUp || id == kCmdVolumeDown) {
        display_->ShowVolumeMessage();
        display_->InvalidateVolumeSlider();
    }
    if (id == kCmdMarkAB || id == kCmdMarkSentence) display_->InvalidateMarks();
    // These commands can change which line belongs to the present position, so the model is
    // queried now rather than at the next tick, and the panes repaint whatever it reports.
    if (id == kCmdLyricsForward || id == kCmdLyricsBackward) {
        lyrics_->Update();
        lyrics_->InvalidatePanes();
    }
    RedrawDisplay();
}

// --- layout and skin

void MainWindow::ApplyDisplayMode() {
    // Each pane is placed from its own rectangle in the layout, where a null rectangle hides it.
    // The lyrics view gets the layout last, once the panes have their new geometry, and then
    // queries and repaints.
    layout_ = LayOutContent(bridge_.ShowMode(), Screen());
    auto place = [](QWidget* w, const QRect& r) {
        if (!w) return;
        if (r.isNull()) {
            w->hide();
            return;
        }
        w->setGeometry(r);
        w->show();
        w->raise();
    };
    place(PlaylistPaneWidget(), layout_.playlist);
    place(mainPane_, layout_.main);
    place(comparisonPane_, layout_.comparison);
    if (QWidget* p = PlaylistPaneWidget(); p && p->isVisible()) p->setFocus();
    lyrics_->ApplyLayout(layout_);
}

void MainWindow::ApplyTopMost() {
    const bool on = bridge_.Settings().windowTopMost != 0;
    // Leaving early when the flag already matches spares the window a needless hide and show.
    if (on == bool(windowFlags() & Qt::WindowStaysOnTopHint)) return;
    const bool wasVisible = isVisible();
    const QRect frame = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a flag hides the window; it comes back where it was, at its size.
    if (wasVisible) {
        setGeometry(frame);
        show();
    }
}

void MainWindow::ReloadSkin() {
    const ScreenMetrics screen = Screen();
    // A client area without width or height keeps the last skin rather than scaling pictures to
    // nothing.
    if (screen.width <= 0 || screen.height <= 0) return;
    // The pictures are scaled for the screen, so a new screen means the skin is read again. The
    // skin object stays the same one: the display and the pane hold it by reference.
    if (screen.width != skinScreen_.width || screen.height != skinScreen_.height || screen.dpiX != skinScreen_.dpiX ||
        screen.dpiY != skinScreen_.dpiY) {
        skinScreen_ = screen;
        *skin_ = SkinDefinition(screen);
        // The assignment above gives the same object fresh contents, so the skin file must be
        // loaded into it before the display rebuilds from it.
        skin_->Load(bridge_.SkinFile().toStdU16String());
        display_->Rebuild(*skin_, screen);
    }
    // Geometry and colours are applied even when the skin was not read again.
    display_->setGeometry(client_->rect());
    ApplySkinColors();
}

void MainWindow::OnOptionsApplied() {
    // The same screen, but perhaps another skin file (or the same one changed): read it again.
    skinScreen_ = ScreenMetrics{0, 0, 0, 0};
    // The zeroed screen cannot match a real one, because ReloadSkin turns away sizes of 0, so the
    // comparison there ends in a fresh read. If the client area has no size right now, the zeros
    // stay and the next resize reads the skin.
    ReloadSkin();
    // Levels kept from before the meter was switched off are not shown again when it comes back.
    display_->SetPeaks(0, 0);
    display_->update();
}

void MainWindow::ApplySkinColors() {
    pane_->ApplySkinColors();
    // The rows grow with the scale like everything else the window draws.
    QFont rowFont = pane_->font();
    // Qt accepts only pixel sizes above 0, hence the lower limit of 1.
    rowFont.setPixelSize(std::max(1, Screen().Sy(12)));
    pane_->setFont(rowFont);
    lyrics_->ApplySkin(*skin_, Screen());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The skin is fitted before the panes are placed, so the queries and repaints started by the
    // layout already use the new style.
    if (watched == client_ && event->type() == QEvent::Resize) {
        ReloadSkin();
        ApplyDisplayMode();
    } else if (watched == display_ || watched == client_) {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            // For the start-up benchmark: said once the paint that begins here has been done.
            if (exitAfterFirstPaint_) {
                // A zero timer fires from the event loop, after the current paint event has been
                // handled.
                QTimer::singleShot(0, this, [this] {
                    std::fputs("first-paint\n", stderr);
                    std::fflush(stderr);
                    close();
                });
            }
        }
    }
    // The events are only watched here; passing them to the base class lets the widgets still
    // handle their own paints and resizes.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::RedrawDisplay() { display_->update(); }

// --- timers

void MainWindow::BuildTimers() {
    positionTimer_ = new QTimer(this);
    positionTimer_->setInterval(kPositionPeriodMs);
    connect(positionTimer_, &QTimer::timeout, this, &MainWindow::OnPositionTimer);
    positionTimer_->start();
    volumeTimer_ = new QTimer(this);
    volumeTimer_->setInterval(kVolumePeriodMs);
    connect(volumeTimer_, &QTimer::timeout, this, &MainWindow::OnVolumeTimer);
    volumeTimer_->start();
    // Unlike the two timers above, this one and the sleep timer are not started here: OnState
    // starts the first while a stream is prepared, and SetSleepTimer the second.
    streamTimer_ = new QTimer(this);
    streamTimer_->setInterval(kStreamPeriodMs);
    connect(streamTimer_, &QTimer::timeout, this, &MainWindow::OnStreamTimer);
    sleepTimer_ = new QTimer(this);
    sleepTimer_->setInterval(SleepTimer::kTickMs);
    connect(sleepTimer_, &QTimer::timeout, this, &MainWindow::OnSleepTimer);
}

void MainWindow::OnPositionTimer() {
    // The repeat check comes first, so the lyrics and the display read the position as it stands
    // afterwards.
    if (bridge_.CheckRepeat()) display_->InvalidateSeekBar();
    lyrics_->Update();
    display_->RefreshPosition();
}

void MainWindow::SetSleepTimer(bool armed) {
    // The start is taken from TickCount(), the same clock OnSleepTimer passes to SleepTick; the
    // two must stay on one clock.
    bridge_.ArmSleepTimer(armed, TickCount());
    if (armed) sleepTimer_->start();
    else sleepTimer_->stop();
}

bool MainWindow::SleepTimerActive() const { return sleepTimer_->isActive(); }

void MainWindow::OnSleepTimer() {
    // The core may have been disarmed without going through SetSleepTimer, in which case the timer
    // notices on its next tick and stops itself.
    if (!bridge_.SleepTimerArmed()) {
        sleepTimer_->stop();
        return;
    }
    // False means keep ticking; true ends the countdown and the stream redraws with it.
    if (!bridge_.SleepTick(TickCount())) return;
    sleepTimer_->stop();
    streamTimer_->stop();
    RedrawDisplay();
}

void MainWindow::BuildSessionServices() {
    // Without a session bus both stay quiet: no desktop controls, no inhibit, the display's
    // countdown still runs.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    mpris_ = new MprisService(bridge_, {[this] { Restore(); }, [this] { close(); }}, bus, this);
    WindowPower::Parts parts;
    parts.repaintAll = [this] {
        RedrawDisplay();
        // The panes are used unchecked, which holds because the constructor makes them before it
        // calls this method.
        for (QWidget* w : {PlaylistPaneWidget(), mainPane_, comparisonPane_}) w->update();
    };
    power_ = new WindowPower(bridge_, *this, bus, std::move(parts), this);
}

void MainWindow::BuildKeys() {
    KeyInput::Hooks hooks;
    hooks.runCommand = [this](int id) { RunCommand(id); };
    hooks.redrawTitle = [this] { RedrawDisplay(); };
    hooks.setDisplay = [this](bool on) {
        if (!on) {
            // power_ is used without a check, which relies on the constructor calling
            // BuildSessionServices before BuildKeys.
            power_->Control().TurnOff();
            return;
        }
        power_->Control().TurnOn();
        update();
    };
    hooks.bringForward = [this] { Restore(); };
    keys_ = std::make_unique<KeyInput>(bridge_, *this, std::move(hooks));
    model_->SetHoldMessage([this] { return keys_ ? keys_->HoldMessage() : QString(); });
}

// The display compares with the volume it drew last and repaints the slider only on a change.
void MainWindow::OnVolumeTimer() { display_->RefreshVolume(); }

void MainWindow::OnStreamTimer() {
    if (bridge_.State() != 3) {
        streamTimer_->stop();
        return;
    }
    display_->InvalidateStatusLine();
}

// --- engine events (the core has acted on them already)

void MainWindow::OnState(int state, bool error) {
    // The error form is kept for state 0: an error in state 2 is still traced as "State: Paused".
    Trace(error && state == 0 ? QStringLiteral("State: Stopped (error)") : QStringLiteral("State: ") + StateName(state));
    switch (state) {
    case 0:
        streamTimer_->stop();
        break;
    case 3:
        if (bridge_.StreamPhase() > 1) streamTimer_->start();
        break;
    // Playing and Paused leave the stream timer alone; its next tick sees a state other than 3 and
    // stops it.
    default:
        break;
    }
    if (tray_) tray_->setToolTip(bridge_.CurrentText().isEmpty() ? QStringLiteral("Tunelume") : bridge_.CurrentText());
    RedrawDisplay();
}

void MainWindow::OnLevels(int left, int right) {
    // Levels that arrive while the meter is switched off are dropped, so they cannot show up when
    // it is switched on again.
    if (!bridge_.DrawPeek()) return;
    display_->SetPeaks(left, right);
}

void MainWindow::OnStreamTitle() { RedrawDisplay(); }

// --- the playlist's changes

void MainWindow::OnEntryOpened(int32_t index, bool ok) {
    // Entries count from 0 and the trace from 1, so index 0 reads "Track 1".
    Trace(QStringLiteral("Track %1: %2").arg(index + 1).arg(bridge_.EntryText(index)));
    for (QWidget* w : {mainPane_, comparisonPane_}) w->setWindowTitle(QString());
    if (tray_) tray_->setToolTip(bridge_.EntryText(index));
    RedrawDisplay();
}

void MainWindow::OnRefresh() { RedrawDisplay(); }
void MainWindow::OnPlayEntry() {
    // The marks do not carry over to the entry now played; the display repaints them only if
    // ClearMarks reports a change.
    if (bridge_.ClearMarks()) display_->InvalidateMarks();
}
void MainWindow::OnRowsCleared() { RedrawDisplay(); }

void MainWindow::OnBusy(bool busy) {
    // Qt stacks override cursors, so each busy call with true needs one with false after it, or
    // the wait cursor stays.
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void MainWindow::Trace(const QString& line) const {
    if (!trace_) return;
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

// --- second start, drops

void MainWindow::ReceiveCommandList(const QStringList& paths) {
    // The window comes forward even when the second start brought no paths.
    Restore();
    if (paths.isEmpty()) return;
    bridge_.HandOff(paths);
    RedrawDisplay();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* m = event->mimeData();
    if (!m->hasUrls()) return;
    for (const QUrl& u : m->urls()) {
        // One local file is enough to accept the drag; AddDropped skips the other entries.
        if (u.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    AddDropped(event->mimeData()->urls());
    event->acceptProposedAction();
}

void MainWindow::AddDropped(const QList<QUrl>& urls) {
    Playlist& list = bridge_.List();
    // New entries are taken to follow the old ones: with 10 before the drop, the first new one has
    // index 10, and that is the one played. If nothing could be added the count stays at 10 and
    // nothing starts.
    const int32_t before = list.Count();
    for (const QUrl& u : urls) {
        if (!u.isLocalFile()) continue;
        const QString local = QDir::cleanPath(u.toLocalFile());
        const std::u16string path = local.toStdU16String();
        const QFileInfo info(local);
        // Folders are tested first, so a folder whose name looks like a playlist file is still
        // added as a folder.
        if (info.isDir()) list.AddFolder(path);
        else if (Playlist::IsPlaylistFile(path)) list.LoadPlaylist(path);
        else list.AddEntry(path);
    }
    // Nothing was playing: the first of the new entries plays.
    if (list.Count() > before && bridge_.State() == 0 && !bridge_.Running()) list.PlayEntry(before);
    RedrawDisplay();
}

// --- minimising, the tray, closing

void MainWindow::BuildTray() {
    // The icon is made at the first minimise to the tray and then reused; later calls only show or
    // hide it.
    if (tray_) return;
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setContextMenu(menus_->TrayMenu());
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // A locked window ignores its tray icon.
        if (!isEnabled()) return;
        if (r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Trigger) Restore();
    });
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Once closing has begun, state changes must not bring up a bubble or the tray icon.
    if (event->type() != QEvent::WindowStateChange || closing_) return;
    if (isMinimized()) {
        lyrics_->WindowMinimised(client_->mapToGlobal(QPoint(0, 0)));
        // Hiding waits for the event loop so that this state change is finished first. Without a
        // tray the window stays an ordinary minimised one, since hiding it would leave no icon to
        // bring it back.
        if (bridge_.TrayIcon() && QSystemTrayIcon::isSystemTrayAvailable())
            QTimer::singleShot(0, this, &MainWindow::MinimiseToTray);
    } else {
        lyrics_->WindowRestored();
        RedrawDisplay();
    }
}

void MainWindow::MinimiseToTray() {
    // The window may have been restored between the request and this deferred call.
    if (!isMinimized()) return;
    BuildTray();
    const QString title = bridge_.CurrentText();
    tray_->setToolTip(title.isEmpty() ? QStringLiteral("Tunelume") : title);
    tray_->show();
    hide();
}

void MainWindow::Restore() {
    // Works from both the minimised and the hidden state. Leaving the minimised state also reaches
    // changeEvent, which removes the bubble.
    if (tray_) tray_->hide();
    showNormal();
    raise();
    activateWindow();
    RedrawDisplay();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The core has already exited, so a further close must not save the position or shut it down
    // again.
    if (bridge_.Exited()) {
        event->accept();
        return;
    }
    closing_ = true;
    // The timers stop before the core exits, because their slots query the bridge.
    positionTimer_->stop();
    volumeTimer_->stop();
    streamTimer_->stop();
    sleepTimer_->stop();
    if (tray_) tray_->hide();
    if (power_) power_->Release();
    // Where the window stood when it was last shown normally.
    bridge_.SetWindowPosition(pos());
    bridge_.Exit();
    event->accept();
    // Emitted last, so whoever listens finds the core exited and the position handed over.
    Q_EMIT closed();
}

}  // namespace tl
