/*
 * Turns a command id into its dialog and carries the user's answer into the player. Run dispatches
 * the ids; OpenFiles and OpenUrl gather a choice first and only then change the bridge's playlist,
 * so a cancelled dialog leaves the list as it was. SavePlaylist goes the other way and writes that
 * list to a chosen path. The same choose_ callback is used here, in the options sheet and in the
 * bookmark manager, so replacing it affects all three.
 */
#include "shell/window/CommandDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

#include "dialogs/AboutDialog.h"
#include "dialogs/BookmarkManager.h"
#include "dialogs/EffectSheet.h"
#include "dialogs/LyricsEditor.h"
#include "dialogs/OptionsSheet.h"
#include "dialogs/PlaylistEditor.h"
#include "dialogs/SleepTimerDialog.h"
#include "dialogs/UrlDialog.h"
#include "platform/Text.h"
#include "playlist/Playlist.h"
#include "settings/MainSettings.h"
#include "shell/window/MainWindow.h"
#include "shell/window/PlayerBridge.h"
#include "shell/window/WindowCommands.h"

namespace tl {

namespace {

// Holds a view's repainting off while it lives.
class FrozenView {
public:
    // A null view is accepted and makes the guard do nothing: view_ in CommandDialogs is null
    // until SetPlaylistView is called, and again once that widget is destroyed.
    explicit FrozenView(QWidget* view) : view_(view) {
        if (view_) view_->setUpdatesEnabled(false);
    }
    ~FrozenView() {
        // Turning updates back on makes Qt schedule a repaint, so the whole batch shows at once.
        // It sets true outright and does not restore an earlier state.
        if (view_) view_->setUpdatesEnabled(true);
    }
    // A copy would turn repainting back on when the first of the two was destroyed.
    FrozenView(const FrozenView&) = delete;
    FrozenView& operator=(const FrozenView&) = delete;

private:
    QWidget* view_;
};

}  // namespace

// The owner is both the QObject parent, which deletes this object, and the default parent of the
// dialogs. saveName_ starts empty, which SavePlaylist takes as the cue to use AskSaveName.
CommandDialogs::CommandDialogs(PlayerBridge& bridge, QWidget* owner)
    : QObject(owner), bridge_(bridge), owner_(owner), choose_(&ChooseFiles) {}

// selectedRow: the row the lyrics search and the lyrics editor will act on.
bool CommandDialogs::Run(int id, [[maybe_unused]] int selectedRow) {
    switch (id) {
    case kCmdOpenFile: OpenFiles(true); return true;
    case kCmdAddFile: OpenFiles(false); return true;
    case kCmdOpenUrl: OpenUrl(); return true;
    case kCmdSavePlaylist: SavePlaylist(); return true;
    case kCmdManageBookmarks: ManageBookmarks(); return true;
    case kCmdEffects: ShowEffectSheet(bridge_, owner_); return true;
    case kCmdAbout: ShowAboutDialog(bridge_, owner_); return true;
    case kCmdModifyPlaylist: ShowPlaylistEditor(bridge_, *this, owner_); return true;
    case kCmdSleepTimer:
        ShowSleepTimerDialog(bridge_, owner_, [this](bool armed) {
            // The cast gives null when the owner is not a MainWindow, and the armed state is then
            // passed to nobody.
            if (auto* window = qobject_cast<MainWindow*>(owner_)) window->SetSleepTimer(armed);
        });
        return true;
    case kCmdOptions: ShowOptionsSheet(bridge_, owner_, choose_); return true;
    // The window opens the lyrics search itself (it knows the row the command came from).
    case kCmdDownloadLyrics:
        return true;
    case kCmdLyricsEditor: RunLyricsEditor(bridge_, owner_); return true;
    default:
        return false;
    }
}

std::vector<std::u16string> CommandDialogs::ChooserExtensions() const {
    std::vector<std::u16string> out = bridge_.AudioExtensions();
    out.push_back(u"m3u");
    out.push_back(u"pls");
    return out;
}

void CommandDialogs::OpenFiles(bool replace, QWidget* over) {
    MainSettings& settings = bridge_.Settings();
    ChooserState state;
    state.checkBoxes = true;
    state.extensions = ChooserExtensions();
    state.extraExtensions = settings.pluginExtensions;
    state.includeSubFolders = settings.searchSubFolders != 0;
    if (!choose_ || choose_(state, over ? over : owner_) != kChooserOk) return;
    // Stored before the check for an empty result, so the sub-folder choice is kept whenever the
    // chooser ends with OK, even with no file picked.
    settings.searchSubFolders = state.includeSubFolders ? 1 : 0;
    // Must come before the list is cleared: OK with nothing picked would otherwise empty the
    // playlist.
    if (state.result.empty()) return;

    Playlist& list = bridge_.List();
    {
        // The inner block ends the freeze before playback is started below.
        FrozenView frozen(view_);
        if (replace) list.DeleteAllEntries();
        for (const std::u16string& path : state.result) {
            if (Playlist::IsPlaylistFile(path)) list.LoadPlaylist(path);
            else list.AddEntry(path);
        }
    }
    // The count is tested because the chosen files may have left the list empty. Adding without
    // replace starts nothing.
    if (replace && list.Count() > 0) list.PlayEntry(-1);
}

void CommandDialogs::OpenUrl() {
    UrlDialog dialog(bridge_.UrlHistory(), [this](const QString& typed) { return bridge_.AcceptTypedUrl(typed); },
                     owner_);
    if (dialog.exec() != QDialog::Accepted) return;
    Playlist& list = bridge_.List();
    list.DeleteAllEntries();
    list.AddEntry(dialog.Address().toStdU16String());
    if (list.Count() > 0) list.PlayEntry(-1);
}

namespace {

QString AskSaveName(QWidget* owner) {
    QFileDialog dialog(owner, QObject::tr("Save Playlist..."));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QObject::tr("M3U Playlist (*.m3u)"));
    // Qt appends this when the typed name has no suffix, so "mix" comes back as "mix.m3u".
    dialog.setDefaultSuffix(QStringLiteral("m3u"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

}  // namespace

void CommandDialogs::SavePlaylist(QWidget* over) {
    QWidget* owner = over ? over : owner_;
    const QString chosen = saveName_ ? saveName_(owner) : AskSaveName(owner);
    if (chosen.isEmpty()) return;
    // Qt's name is first encoded to the file system's bytes, since PathFromNative starts from the
    // native form.
    const std::u16string path = PathFromNative(QFile::encodeName(chosen).toStdString());
    if (!bridge_.List().SavePlaylist(path))
        QMessageBox::warning(owner, QStringLiteral("Tunelume"), tr("The playlist could not be saved to %1.").arg(chosen));
}

void CommandDialogs::ManageBookmarks() {
    BookmarkManager dialog(bridge_.Settings().bookmarks, ChooserExtensions(), bridge_.Settings().pluginExtensions,
                           choose_, owner_);
    dialog.exec();
}

}  // namespace tl
