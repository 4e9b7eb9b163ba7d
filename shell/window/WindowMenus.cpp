/*
 * Builds the menu bar, its tool buttons, the tray, row and mode menus and the Ctrl shortcuts, and
 * sends what is triggered to the one run_ callback as a command id. Add stores that id in the
 * action's data, and Item later finds the action by it, so the Prepare and Check methods need no
 * pointer to each item. Check marks are read from the bridge when a menu is opened or made, not
 * pushed when the state changes. BuildBar must come before the bar's Prepare methods, which use
 * the menus it stores.
 */
#include "shell/window/WindowMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QWidget>
#include <array>

#include "platform/Text.h"
#include "playlist/Playlist.h"
#include "settings/MainSettings.h"
#include "shell/window/PlayerBridge.h"
#include "shell/window/WindowCommands.h"

namespace tl {

namespace {

// One table feeds both the hints in menu texts and the real shortcuts, so a changed entry shows in
// both.
struct Accelerator {
    Qt::Key key;
    int command;
};

// Ctrl + key, as the handheld's accelerator table has them.
constexpr std::array<Accelerator, 18> kAccelerators = {{
    {Qt::Key_Z, kCmdPlayPause},    {Qt::Key_X, kCmdStop},          {Qt::Key_C, kCmdPrevious},
    {Qt::Key_V, kCmdRew},          {Qt::Key_B, kCmdFF},            {Qt::Key_N, kCmdNext},
    {Qt::Key_R, kCmdRepeat},       {Qt::Key_H, kCmdShuffle},       {Qt::Key_O, kCmdOpenFile},
    {Qt::Key_U, kCmdOpenUrl},      {Qt::Key_A, kCmdAddFile},       {Qt::Key_F, kCmdLyricsMode},
    {Qt::Key_L, kCmdModifyPlaylist}, {Qt::Key_S, kCmdSavePlaylist}, {Qt::Key_E, kCmdEffects},
    {Qt::Key_Y, kCmdVolumeUp},     {Qt::Key_T, kCmdVolumeDown},    {Qt::Key_Q, kCmdExit},
}};

// A menu item shows its accelerator as a hint only: the accelerators themselves live on the
// window, and a second shortcut on the item would make both ambiguous.
QString WithHint(const QString& text, int id) {
    // Qt shows what follows the tab in the shortcut column: kCmdStop turns "Stop" into "Stop", a
    // tab and Ctrl+X. An id outside the table keeps its text unchanged.
    for (const Accelerator& a : kAccelerators)
        if (a.command == id) return text + QLatin1Char('\t') + QKeySequence(Qt::CTRL | a.key).toString(QKeySequence::NativeText);
    return text;
}

// Indexed by display mode in step with kShowModeCommands: index 2 is "Show Lyrics" and
// kCmdShowLyrics. Reordering one means reordering the other.
const char* const kModeTexts[5] = {"Show Playlist", "Show Playlist and Lyrics", "Show Lyrics",
                                   "Show Lyrics and Comparison", "All"};

}  // namespace

WindowMenus::WindowMenus(PlayerBridge& bridge, QWidget* window, std::function<void(int)> run)
    : QObject(window), bridge_(bridge), window_(window), run_(std::move(run)) {}

WindowMenus::~WindowMenus() = default;

// A checkable action flips its own mark when clicked, whatever the command then does; the Check
// methods set it from the bridge before the menu opens again.
QAction* WindowMenus::Add(QMenu* menu, const QString& text, int id, bool checkable) {
    QAction* a = menu->addAction(WithHint(text, id));
    a->setData(id);
    a->setCheckable(checkable);
    connect(a, &QAction::triggered, this, [this, id] { run_(id); });
    return a;
}

QAction* WindowMenus::Item(const QMenu* menu, int id) {
    if (!menu) return nullptr;
    // Depth first, returning the first match. An action that opens a submenu is searched, not
    // compared; the isValid test matters because an action without data would read as id 0.
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* inner = Item(a->menu(), id)) return inner;
        } else if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == id) {
            return a;
        }
    }
    return nullptr;
}

void WindowMenus::AddModeItems(QMenu* menu) {
    for (int m = 0; m < 5; ++m) Add(menu, tr(kModeTexts[m]), kShowModeCommands[m], true);
    menu->addSeparator();
    Add(menu, tr("One Sentence"), kCmdOneSentence, true);
    Add(menu, tr("Multi-Sentence"), kCmdMultiSentence, true);
    Add(menu, tr("Scroll Sentence"), kCmdScrollSentence, true);
}

void WindowMenus::BuildBar(QMenuBar* bar) {
    file_ = bar->addMenu(tr("&File"));
    Add(file_, tr("Open File..."), kCmdOpenFile);
    Add(file_, tr("Open URL..."), kCmdOpenUrl);
    bookmarks_ = file_->addMenu(tr("BookMark"));
    // Kept as a marker: PrepareFile clears the actions before it and inserts the bookmarks there.
    manageBookmarks_ = Add(bookmarks_, tr("Manage..."), kCmdManageBookmarks);
    file_->addSeparator();
    Add(file_, tr("About..."), kCmdAbout);
    file_->addSeparator();
    Add(file_, tr("Exit"), kCmdExit);
    // Hooked to File rather than to the bookmark submenu, so the list is ready before the submenu
    // can be opened from it.
    connect(file_, &QMenu::aboutToShow, this, &WindowMenus::PrepareFile);

    list_ = bar->addMenu(tr("&List"));
    Add(list_, tr("Modify Playlist..."), kCmdModifyPlaylist);
    Add(list_, tr("Save Playlist..."), kCmdSavePlaylist);
    list_->addSeparator();
    Add(list_, tr("Add..."), kCmdAddFile);
    Add(list_, tr("Up"), kCmdUp);
    Add(list_, tr("Down"), kCmdDown);
    Add(list_, tr("Delete"), kCmdDelete);
    list_->addSeparator();
    QMenu* sort = list_->addMenu(tr("Sort"));
    Add(sort, tr("By File name"), kCmdByFileName);
    Add(sort, tr("By File path"), kCmdByFilePath);
    Add(sort, tr("By Artist"), kCmdByArtist);
    sort->addSeparator();
    Add(sort, tr("Reverse"), kCmdReverse);
    Add(list_, tr("Delete All"), kCmdDeleteAll);

    play_ = bar->addMenu(tr("&Play"));
    Add(play_, tr("Play/Pause"), kCmdPlayPause);
    QMenu* mark = play_->addMenu(tr("Mark"));
    Add(mark, tr("Mark A-B"), kCmdMarkAB);
    Add(mark, tr("Mark Sentence"), kCmdMarkSentence);
    play_->addSeparator();
    QMenu* other = play_->addMenu(tr("Other"));
    Add(other, tr("Stop"), kCmdStop);
    other->addSeparator();
    Add(other, tr("Previous"), kCmdPrevious);
    Add(other, tr("Next"), kCmdNext);
    Add(other, tr("Rew"), kCmdRew);
    Add(other, tr("FF"), kCmdFF);
    play_->addSeparator();
    QMenu* repeat = play_->addMenu(tr("Repeat"));
    Add(repeat, tr("Repeat None"), kCmdRepeatNone, true);
    Add(repeat, tr("Repeat All"), kCmdRepeatAll, true);
    Add(repeat, tr("Repeat One"), kCmdRepeatOne, true);
    play_->addSeparator();
    Add(play_, tr("Shuffle"), kCmdShuffle, true);
    connect(play_, &QMenu::aboutToShow, this, &WindowMenus::PreparePlay);

    tool_ = bar->addMenu(tr("&Tool"));
    Add(tool_, tr("Effects..."), kCmdEffects);
    tool_->addSeparator();
    AddModeItems(tool_->addMenu(tr("Lyrics Mode")));
    QMenu* adjust = tool_->addMenu(tr("Lyrics Adjust"));
    Add(adjust, tr("Forward 0.5s"), kCmdLyricsForward);
    Add(adjust, tr("Backward 0.5s"), kCmdLyricsBackward);
    Add(tool_, tr("Lyrics Editor..."), kCmdLyricsEditor);
    tool_->addSeparator();
    QMenu* volume = tool_->addMenu(tr("Volume"));
    // These share their texts with List's Up and Down; the ids tell them apart, and kAccelerators
    // gives these the hints Ctrl+Y and Ctrl+T.
    Add(volume, tr("Up"), kCmdVolumeUp);
    Add(volume, tr("Down"), kCmdVolumeDown);
    tool_->addSeparator();
    Add(tool_, tr("Display OFF"), kCmdDisplayPower);
    tool_->addSeparator();
    Add(tool_, tr("Sleep timer..."), kCmdSleepTimer);
    Add(tool_, tr("Options..."), kCmdOptions);
    connect(tool_, &QMenu::aboutToShow, this, &WindowMenus::PrepareTool);

    // The image buttons beside the popups: add, up, down, delete and the display-mode menu.
    auto* buttons = new QToolBar(bar);
    buttons->setIconSize(QSize(16, 16));
    const QStyle* style = window_->style();
    const std::pair<QStyle::StandardPixmap, std::pair<const char*, int>> images[] = {
        {QStyle::SP_FileDialogNewFolder, {"Add File", kCmdAddFile}},
        {QStyle::SP_ArrowUp, {"Up", kCmdUp}},
        {QStyle::SP_ArrowDown, {"Down", kCmdDown}},
        {QStyle::SP_TrashIcon, {"Delete", kCmdDelete}},
        {QStyle::SP_FileDialogDetailedView, {"Lyrics Mode", kCmdModeMenu}},
    };
    for (const auto& [pixmap, item] : images) {
        QAction* a = buttons->addAction(style->standardIcon(pixmap), tr(item.first));
        const int id = item.second;
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { run_(id); });
    }
    bar->setCornerWidget(buttons, Qt::TopRightCorner);
}

// These actions appear in no menu. WindowShortcut makes them work while the window is active,
// whichever of its children has the focus.
void WindowMenus::BuildAccelerators(QWidget* window) {
    for (const Accelerator& k : kAccelerators) {
        auto* a = new QAction(window);
        a->setShortcut(QKeySequence(Qt::CTRL | k.key));
        a->setShortcutContext(Qt::WindowShortcut);
        a->setData(k.command);
        const int id = k.command;
        connect(a, &QAction::triggered, this, [this, id] { run_(id); });
        // Being the window's child is not enough: a shortcut works only once its action is added
        // to a widget.
        window->addAction(a);
    }
}

// --- before a popup opens

void WindowMenus::CheckRepeat(QMenu* menu) {
    // The order of ids is the meaning of Repeat(): 0 none, 1 all, 2 one. A value of 1 checks
    // Repeat All and clears the other two. setChecked does not emit triggered, so no command runs.
    const int repeat = bridge_.Repeat();
    const int ids[3] = {kCmdRepeatNone, kCmdRepeatAll, kCmdRepeatOne};
    for (int r = 0; r < 3; ++r)
        if (QAction* a = Item(menu, ids[r])) a->setChecked(r == repeat);
    if (QAction* a = Item(menu, kCmdShuffle)) a->setChecked(bridge_.Shuffle());
}

// Mode and sentence are separate choices, each with its own mark: mode 3 and sentence 1 check
// "Show Lyrics and Comparison" and the second sentence command. A value outside the range leaves
// its group unmarked.
void WindowMenus::CheckModes(QMenu* menu) {
    const int mode = bridge_.ShowMode();
    for (int m = 0; m < 5; ++m)
        if (QAction* a = Item(menu, kShowModeCommands[m])) a->setChecked(m == mode);
    const int sentence = bridge_.Settings().sentenceMode;
    for (int s = 0; s < 3; ++s)
        if (QAction* a = Item(menu, kSentenceModeCommands[s])) a->setChecked(s == sentence);
}

void WindowMenus::PreparePlay() { CheckRepeat(play_); }

void WindowMenus::PrepareTool() {
    CheckModes(tool_);
    if (QAction* a = Item(tool_, kCmdLyricsEditor)) a->setEnabled(bridge_.LyricsLoaded());
}

void WindowMenus::PrepareFile() {
    // Everything above "Manage..." is a bookmark item or their separator.
    const QList<QAction*> items = bookmarks_->actions();
    // items is a copy, so removing actions does not disturb the loop. removeAction does not
    // delete, and without deleteLater old items would pile up as children of the submenu. At the
    // first opening "Manage..." comes first and the loop ends at once.
    for (QAction* a : items) {
        if (a == manageBookmarks_) break;
        bookmarks_->removeAction(a);
        a->deleteLater();
    }
    const Bookmarks& marks = bridge_.Settings().bookmarks;
    QList<QAction*> added;
    for (int slot = 0; slot < Bookmarks::kSlots; ++slot) {
        const std::u16string& path = marks.Get(slot);
        if (path.empty()) continue;
        auto* a = new QAction(QString::fromStdU16String(DisplayText(BookmarkMenuText(path))), bookmarks_);
        // The id comes from the slot, not the place in the menu: with slots 0 and 3 filled, the
        // second item is kCmdBookmarkFirst + 3.
        const int id = kCmdBookmarkFirst + slot;
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { run_(id); });
        added << a;
    }
    // Without bookmarks there is no separator, so "Manage..." stands alone.
    if (added.isEmpty()) return;
    auto* separator = new QAction(bookmarks_);
    separator->setSeparator(true);
    added << separator;
    bookmarks_->insertActions(manageBookmarks_, added);
}

void WindowMenus::PrepareTray() {
    CheckRepeat(tray_.get());
    if (QAction* a = Item(tray_.get(), kCmdAlwaysOnTop)) a->setChecked(bridge_.Settings().windowTopMost != 0);
}

// --- context menus

QMenu* WindowMenus::TrayMenu() {
    // Built at the first call and reused; it has no parent, so tray_ owns it and the caller must
    // not delete it.
    if (tray_) return tray_.get();
    tray_ = std::make_unique<QMenu>();
    Add(tray_.get(), tr("&Restore"), kCmdShowHide);
    Add(tray_.get(), tr("Play/Pause"), kCmdPlayPause);
    QMenu* playback = tray_->addMenu(tr("Playback"));
    Add(playback, tr("Stop"), kCmdStop);
    Add(playback, tr("Previous"), kCmdPrevious);
    Add(playback, tr("Next"), kCmdNext);
    Add(playback, tr("Rew"), kCmdRew);
    Add(playback, tr("FF"), kCmdFF);
    QMenu* mode = tray_->addMenu(tr("Playback Mode"));
    Add(mode, tr("Repeat None"), kCmdRepeatNone, true);
    Add(mode, tr("Repeat All"), kCmdRepeatAll, true);
    Add(mode, tr("Repeat One"), kCmdRepeatOne, true);
    mode->addSeparator();
    Add(mode, tr("Shuffle"), kCmdShuffle, true);
    Add(mode, tr("Always on top"), kCmdAlwaysOnTop, true);
    tray_->addSeparator();
    Add(tray_.get(), tr("Exit"), kCmdExit);
    connect(tray_.get(), &QMenu::aboutToShow, this, &WindowMenus::PrepareTray);
    return tray_.get();
}

std::unique_ptr<QMenu> WindowMenus::MakeRowMenu(int selectedCount) {
    // Null when no row is selected, so the caller must test the result.
    if (selectedCount < 1) return nullptr;
    // The caller owns the menu, but the window is also its parent: it must be dropped before the
    // window goes, or it would be deleted twice.
    auto menu = std::make_unique<QMenu>(window_);
    if (selectedCount == 1) {
        Add(menu.get(), tr("Play"), kCmdPlay);
        Add(menu.get(), tr("Download Lyrics..."), kCmdDownloadLyrics);
        menu->addSeparator();
    }
    Add(menu.get(), tr("Add File..."), kCmdAddFile);
    Add(menu.get(), tr("Up"), kCmdUp);
    Add(menu.get(), tr("Down"), kCmdDown);
    Add(menu.get(), tr("Delete"), kCmdDelete);
    menu->addSeparator();
    Add(menu.get(), tr("Sort by File name"), kCmdByFileName);
    return menu;
}

std::unique_ptr<QMenu> WindowMenus::MakeModeMenu() {
    auto menu = std::make_unique<QMenu>(window_);
    AddModeItems(menu.get());
    // A new menu is made per call, so its marks are set right away instead of through aboutToShow.
    CheckModes(menu.get());
    return menu;
}

}  // namespace tl
