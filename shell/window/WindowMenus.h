#pragma once
// The main window's menus: the command bar ("File", "List", "Play", "Tool" and five image
// buttons), the context menus ("Tray" for the tray icon, "Sel0" and "Sel1" for the playlist rows,
// "Sel2" for the display modes), the "BookMark" popup with one item per bookmark, and the Ctrl
// accelerators. Every item carries its command id (QAction::data) and runs it through the window;
// check marks and enabled states are set just before a popup opens, from the settings as they are
// then.
//
// User-interface thread only. The bridge must outlive the menus.
#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace tl {

class PlayerBridge;

class WindowMenus : public QObject {
    Q_OBJECT
public:
    // run: how the window runs a command id.
    WindowMenus(PlayerBridge& bridge, QWidget* window, std::function<void(int)> run);
    ~WindowMenus() override;

    // Fills the command bar: the four popups and the image buttons beside them.
    void BuildBar(QMenuBar* bar);
    // The 18 Ctrl accelerators, live while the window (or its playlist pane) has the focus.
    void BuildAccelerators(QWidget* window);

    QMenu* FileMenu() const { return file_; }
    QMenu* ListMenu() const { return list_; }
    QMenu* PlayMenu() const { return play_; }
    QMenu* ToolMenu() const { return tool_; }
    QMenu* BookmarkMenu() const { return bookmarks_; }
    // The tray icon's menu, built on first use.
    QMenu* TrayMenu();
    // "Sel0" for one selected row, "Sel1" for several; null for none.
    std::unique_ptr<QMenu> MakeRowMenu(int selectedCount);
    // "Sel2": the display and sentence modes, the current ones checked.
    std::unique_ptr<QMenu> MakeModeMenu();

    // What runs before each popup opens (the popups' aboutToShow).
    void PrepareFile();
    void PreparePlay();
    void PrepareTool();
    void PrepareTray();

    // The item of `menu` (or of its sub-menus) that runs `id`; null when there is none.
    static QAction* Item(const QMenu* menu, int id);

private:
    QAction* Add(QMenu* menu, const QString& text, int id, bool checkable = false);
    void AddModeItems(QMenu* menu);
    void CheckModes(QMenu* menu);
    void CheckRepeat(QMenu* menu);

    PlayerBridge& bridge_;
    QWidget* window_;
    std::function<void(int)> run_;
    QMenu* file_ = nullptr;
    QMenu* list_ = nullptr;
    QMenu* play_ = nullptr;
    QMenu* tool_ = nullptr;
    QMenu* bookmarks_ = nullptr;
    QAction* manageBookmarks_ = nullptr;
    std::unique_ptr<QMenu> tray_;
};

}  // namespace tl
