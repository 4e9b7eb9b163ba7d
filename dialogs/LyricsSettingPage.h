#pragma once
// The "Lyrics Setting" page of the options: where lyrics files lie ("Put the lyrics into folder",
// the folder with "Browse...", enabled only while the box is ticked), the alignment and the code
// page of lyrics files without a byte-order mark, and a preview of the lyrics font that opens the
// font dialog when clicked. Everything, the font included, reaches the settings only on Apply;
// a changed font is then made again for the lyrics panes.
//
// Controls (object names): "useFolder", "folder", "browse", "align", "encode", "fontPreview".
//
// User-interface thread only.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "dialogs/OptionsPage.h"
#include "settings/LyricsFont.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tl {

class FontPreview;

class LyricsSettingPage : public OptionsPage {
    Q_OBJECT
public:
    // Asks for a folder starting at `current`; nullopt when the user cancels. The default is the
    // program's folder chooser.
    using FolderChooser = std::function<std::optional<std::u16string>(const std::u16string& current, QWidget* owner)>;
    // Edits the record; true when the user confirmed. The default is the font dialog.
    using FontEditor = std::function<bool(LyricsFont& record, QWidget* owner)>;

    // The code pages of the encoding list and the values of the alignment list, in list order.
    static const std::array<int32_t, 7>& CodePages();
    static const std::array<int32_t, 3>& Alignments();

    explicit LyricsSettingPage(const MainSettings& settings, QWidget* parent = nullptr);

    QString Title() const override;
    // "UseFolder", "LyricsFolder", "LyricsEncode" (0 when no code page is selected), "LyricsAlign"
    // (1 when no alignment is selected) and the font record, made again when it changed.
    void Apply(MainSettings& settings) override;

    void SetFolderChooser(FolderChooser choose) { chooseFolder_ = std::move(choose); }
    void SetFontEditor(FontEditor edit) { editFont_ = std::move(edit); }

    // "Browse...": the chosen folder, with one "/" at its end, goes into the folder box. A path
    // longer than the setting can hold is refused with a message.
    void Browse();
    // A click on the preview: the font editor on the page's record.
    void EditFont();

    const LyricsFont& FontRecord() const { return font_; }
    // The folder Apply would store.
    std::u16string Folder() const;

    QCheckBox* UseFolderBox() const { return useFolder_; }
    QLineEdit* FolderEdit() const { return folder_; }
    QPushButton* BrowseButton() const { return browse_; }
    QComboBox* AlignList() const { return align_; }
    QComboBox* EncodeList() const { return encode_; }
    FontPreview* Preview() const { return preview_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowFolder(const std::u16string& folder);
    void RefreshPreview();
    int ScreenDpiY() const;

    QCheckBox* useFolder_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QComboBox* align_ = nullptr;
    QComboBox* encode_ = nullptr;
    FontPreview* preview_ = nullptr;

    LyricsFont font_;
    int uiScale_ = 2;
    // The folder exactly as chosen or stored (a name the locale cannot show is shown with
    // replacement characters) and its shown form: while the box still shows that, the exact
    // path is what Apply stores.
    std::u16string exactFolder_;
    QString shownFolder_;
    FolderChooser chooseFolder_;
    FontEditor editFont_;
};

}  // namespace tl
