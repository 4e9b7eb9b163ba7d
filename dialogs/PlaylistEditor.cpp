/*
 * Turns tool buttons, menu items and the list's requests into playlist operations on the selected
 * rows. Most commands pass through RunCommand, which takes the selection as ascending row numbers
 * from the list and calls the playlist; the model then brings the rows up to date as a listener.
 * Open registers that listener and done() removes it, so the rows have to be reloaded on each
 * opening. ShowPlaylistEditor finds or makes the editor of a window and ties its add and save to
 * that window's dialogs.
 */
#include "dialogs/PlaylistEditor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/PlaylistEditorList.h"
#include "dialogs/PlaylistEditorModel.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistListenerFanout.h"
#include "shell/window/CommandDialogs.h"
#include "shell/window/PlayerBridge.h"
#include "shell/window/WindowCommands.h"

namespace tl {

namespace {

// Sets a flag while it lives.
class Flag {
public:
    // Keeps the earlier value and puts it back, rather than clearing the flag, so a nested Flag on
    // the same bool does not end the outer one early.
    explicit Flag(bool& f) : f_(f), old_(f) { f_ = true; }
    ~Flag() { f_ = old_; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

private:
    bool& f_;
    bool old_;
};

}  // namespace

PlaylistEditor::PlaylistEditor(Playlist& list, PlaylistListenerFanout& listeners, Actions actions, QWidget* owner)
    : QDialog(owner),
      playlist_(list),
      listeners_(listeners),
      actions_(std::move(actions)),
      model_(new PlaylistEditorModel(list, this)),
      list_(new PlaylistEditorList(list, this)),
      tools_(new QToolBar(this)),
      close_(new QPushButton(tr("Close"), this)) {
    setWindowTitle(tr("Playlist"));
    setModal(false);
    list_->setModel(model_);
    // Must follow setModel, which is what gives the view its selection model for these rows.
    model_->SetEditorSelection(list_->selectionModel());

    AddTool(tr("Add"), kCmdAddFile);
    AddTool(tr("Up"), kCmdUp);
    AddTool(tr("Down"), kCmdDown);
    AddTool(tr("Delete"), kCmdDelete);
    AddTool(tr("Save"), kCmdSavePlaylist);
    // Short, so the row fits the window's width; the tip says it in full.
    QAction* multi = AddTool(tr("Multi"), kCmdMultiSelect);
    multi->setCheckable(true);
    multi->setToolTip(tr("Multi-select: clicks add rows to the selection or take them out"));
    // The sort button opens its two orders.
    auto* sortMenu = new QMenu(this);
    const std::pair<QString, int> orders[] = {{tr("By File name"), kCmdByFileName}, {tr("By File path"), kCmdByFilePath}};
    for (const auto& [text, id] : orders) {
        QAction* a = sortMenu->addAction(text);
        a->setData(id);
        commandActions_.push_back(a);
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
    QAction* sort = tools_->addAction(tr("Sort"));
    sort->setMenu(sortMenu);
    // The Sort action has no command of its own, so a plain click has to open the menu. It is not
    // in commandActions_ either, and Action() finds only the two orders inside it.
    if (auto* button = qobject_cast<QToolButton*>(tools_->widgetForAction(sort)))
        button->setPopupMode(QToolButton::InstantPopup);
    AddTool(tr("Play"), kCmdPlay);

    // The tool row and, at its right edge, Close; the list fills the rest.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(tools_, 1);
    top->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    // Push buttons in a dialog are auto-default, so otherwise Return could press Close.
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    connect(list_, &PlaylistEditorList::playRequested, this, &PlaylistEditor::PlaySelected);
    connect(list_, &PlaylistEditorList::deleteRequested, this, &PlaylistEditor::DeleteSelected);
    connect(list_, &PlaylistEditorList::focusMainRequested, this, &PlaylistEditor::FocusMainWindow);
    connect(list_, &PlaylistEditorList::rowMenuRequested, this, &PlaylistEditor::ShowRowMenu);
    connect(model_, &PlaylistModel::entryOpened, this, &PlaylistEditor::FollowOpenedEntry);
    connect(model_, &PlaylistEditorModel::editorSelectionRestored, this, [this] {
        if (list_->currentIndex().isValid()) list_->scrollTo(list_->currentIndex());
    });

    // As large as the window it edits for, over it (the handheld's dialog filled the screen).
    if (owner) resize(owner->window()->size());
    else resize(480, 560);
}

// The model is a child and is destroyed only after this body, so it leaves the fan-out first.
// After a normal close this does nothing.
PlaylistEditor::~PlaylistEditor() { StopListening(); }

QAction* PlaylistEditor::AddTool(const QString& text, int id) {
    QAction* a = tools_->addAction(text);
    a->setData(id);
    commandActions_.push_back(a);
    // toggled also fires when code calls setChecked, which keeps the list in step with the button.
    // Going through RunCommand instead would flip the mode again each time SetMultiSelect sets the
    // button.
    if (id == kCmdMultiSelect) connect(a, &QAction::toggled, this, &PlaylistEditor::SetMultiSelect);
    else connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    return a;
}

QAction* PlaylistEditor::Action(int id) const {
    for (QAction* a : commandActions_)
        if (a->data().toInt() == id) return a;
    return nullptr;
}

void PlaylistEditor::Open() {
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    if (!listening_) {
        listeners_.Add(model_);
        listening_ = true;
    }
    // The model heard of no changes while the editor was closed. Reload comes before SelectOnly,
    // which checks the row against the model's row count.
    model_->Reload();
    // SelectOnly leaves the selection alone when the row is out of range, so an old selection has
    // to be cleared separately.
    list_->clearSelection();
    list_->SelectOnly(playlist_.CurrentIndex());
    if (QWidget* owner = parentWidget()) move(owner->window()->frameGeometry().topLeft());
    show();
    raise();
    activateWindow();
    list_->setFocus();
}

void PlaylistEditor::StopListening() {
    if (!listening_) return;
    listeners_.Remove(model_);
    listening_ = false;
}

// accept() and reject() both end here, so Play, Close and Escape share this clean-up.
void PlaylistEditor::done(int result) {
    // No toggle mode and no drag outlive the dialog: the next opening starts plain.
    list_->EndDrag();
    if (QAction* multi = Action(kCmdMultiSelect)) multi->setChecked(false);
    SetMultiSelect(false);
    StopListening();
    QDialog::done(result);
}

// --- commands

bool PlaylistEditor::RunCommand(int id) {
    switch (id) {
    case kCmdUp: MoveSelectedUp(); return true;
    case kCmdDown: MoveSelectedDown(); return true;
    case kCmdDelete: DeleteSelected(); return true;
    case kCmdAddFile: AddFiles(); return true;
    case kCmdSavePlaylist: SavePlaylist(); return true;
    case kCmdByFileName: Sort(kSortByFileName); return true;
    case kCmdByFilePath: Sort(kSortByFilePath); return true;
    case kCmdPlay: PlaySelected(); return true;
    case kCmdMultiSelect: SetMultiSelect(!MultiSelect()); return true;
    default: return false;
    }
}

void PlaylistEditor::MoveSelectedUp() {
    const QList<int> rows = list_->SelectedRows();
    // The rows are ascending, so the first one tells whether the top row is selected. With rows 0
    // and 4 selected nothing moves, not even row 4.
    if (rows.isEmpty() || rows.front() == 0) return;
    // While this lives, FollowOpenedEntry ignores track changes, so they cannot alter the
    // selection in the middle of the command.
    Flag busy(acting_);
    // From the top, so a run of selected rows moves as one block; the selection moves with them.
    for (int row : rows) playlist_.MoveEntryUp(row);
    if (list_->currentIndex().isValid()) list_->scrollTo(list_->currentIndex());
}

void PlaylistEditor::MoveSelectedDown() {
    const QList<int> rows = list_->SelectedRows();
    if (rows.isEmpty() || rows.back() >= playlist_.Count() - 1) return;
    Flag busy(acting_);
    // From the bottom, the mirror of moving up: rows 2 and 3 go 3 to 4, then 2 to 3. The other way
    // round, the entry from row 2 would land on row 3 and be moved a second time.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) playlist_.MoveEntryDown(*it);
    if (list_->currentIndex().isValid()) list_->scrollTo(list_->currentIndex());
}

// Works on a copy of the row numbers taken before anything is removed. With five entries, deleting
// rows 1 and 3 leaves three, and min(1, 2) selects row 1; deleting only row 4 gives min(4, 3), the
// new last row. Emptying the list gives -1, which SelectOnly ignores.
void PlaylistEditor::DeleteSelected() {
    const QList<int> rows = list_->SelectedRows();
    if (rows.isEmpty()) return;
    {
        Flag busy(acting_);
        // From the bottom, so the numbers still to come stay valid: deleting row 1 first would
        // turn row 3 into row 2.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it) playlist_.DeleteEntry(*it);
    }
    // The row that moved up into the topmost gap (or the last row) becomes the selected, focused
    // one, so the next Delete goes on where this one ended.
    list_->SelectOnly(std::min(rows.front(), playlist_.Count() - 1));
}

void PlaylistEditor::AddFiles() {
    // Either action may be left empty, and calling an empty std::function throws.
    if (actions_.addFiles) actions_.addFiles(this);
}

void PlaylistEditor::SavePlaylist() {
    if (actions_.savePlaylist) actions_.savePlaylist(this);
}

void PlaylistEditor::Sort(int kind) {
    // The model puts the selection back on its entries and scrolls the focused row into view.
    playlist_.SortEntries(kind);
}

void PlaylistEditor::PlaySelected() {
    const QList<int> rows = list_->SelectedRows();
    if (rows.isEmpty()) return;
    playlist_.PlayEntry(rows.front());
    accept();
}

void PlaylistEditor::SetMultiSelect(bool on) {
    // The list changes first. If setChecked below then fires toggled, the nested call finds list
    // and button in agreement and stops there.
    list_->SetToggleSelection(on);
    if (QAction* multi = Action(kCmdMultiSelect); multi && multi->isChecked() != on) multi->setChecked(on);
}

bool PlaylistEditor::MultiSelect() const { return list_->ToggleSelection(); }

// --- row menu, focus, track changes

std::unique_ptr<QMenu> PlaylistEditor::MakeRowMenu() {
    const int selected = static_cast<int>(list_->SelectedRows().size());
    if (selected < 1) return nullptr;
    // The dialog is the parent, but the returned pointer owns the menu. Deleting the menu takes it
    // out of the dialog's children, so it must go before the dialog does.
    auto menu = std::make_unique<QMenu>(this);
    auto add = [&](const QString& text, int id) {
        QAction* a = menu->addAction(text);
        a->setData(id);
        // These actions stay out of commandActions_, so Action() keeps returning those of the tool
        // row.
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    };
    // The window's row menus without what has no meaning here ("Download Lyrics...", and
    // "Add File...", which the tool row has).
    if (selected == 1) {
        add(tr("Play"), kCmdPlay);
        menu->addSeparator();
    }
    add(tr("Up"), kCmdUp);
    add(tr("Down"), kCmdDown);
    add(tr("Delete"), kCmdDelete);
    menu->addSeparator();
    add(tr("Sort by File name"), kCmdByFileName);
    return menu;
}

void PlaylistEditor::ShowRowMenu(QPoint globalPos) {
    // exec returns only once the menu has closed, so the pointer keeps the menu alive while a
    // chosen command runs.
    if (std::unique_ptr<QMenu> menu = MakeRowMenu()) menu->exec(globalPos);
}

void PlaylistEditor::FocusMainWindow() {
    QWidget* owner = parentWidget();
    if (!owner) return;
    owner->window()->raise();
    owner->window()->activateWindow();
}

void PlaylistEditor::FollowOpenedEntry(int row) {
    // A selection made by the user wins over the track change; only an empty one is filled.
    if (acting_ || !list_->SelectedRows().isEmpty()) return;
    list_->SelectOnly(row);
}

// --- the window's command

PlaylistEditor& ShowPlaylistEditor(PlayerBridge& bridge, CommandDialogs& dialogs, QWidget* owner) {
    auto* editor = owner ? owner->findChild<PlaylistEditor*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!editor) {
        PlaylistEditor::Actions actions;
        // The editor keeps these functions for as long as it lives, which may be longer than the
        // dialogs do. The QPointer then turns null and the commands do nothing. A reused editor
        // keeps the dialogs and bridge of the call that made it.
        QPointer<CommandDialogs> run(&dialogs);
        actions.addFiles = [run](QWidget* over) {
            if (run) run->OpenFiles(false, over);
        };
        actions.savePlaylist = [run](QWidget* over) {
            if (run) run->SavePlaylist(over);
        };
        editor = new PlaylistEditor(bridge.List(), bridge.Listeners(), std::move(actions), owner);
    }
    editor->Open();
    return *editor;
}

}  // namespace tl
