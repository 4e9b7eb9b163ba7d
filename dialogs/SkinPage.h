#pragma once
// The "Skin" page: the skin file ("skinFile", up to 259 characters) and "Browse..." ("skinBrowse"),
// which asks the file chooser for one ".gps" file. A chosen file fills the edit; its folder and
// the chooser's "Include sub-folders" become "LastDir" and "SearchSubFolders" when the sheet is
// applied, with the file.
//
// User-interface thread only.
#include <functional>
#include <optional>
#include <string>

#include "dialogs/FileChooser.h"
#include "dialogs/OptionsPage.h"

class QLineEdit;
class QPushButton;

namespace tl {

class SkinPage : public OptionsPage {
    Q_OBJECT
public:
    // How a file is chosen: tl::ChooseFiles, or a test's own.
    using Chooser = std::function<int(ChooserState&, QWidget*)>;

    explicit SkinPage(const MainSettings& settings, QWidget* parent = nullptr, Chooser choose = &ChooseFiles);
    QString Title() const override { return tr("Skin"); }
    void Apply(MainSettings& settings) override;

    void Browse();

private:
    Chooser choose_;
    QLineEdit* file_ = nullptr;
    QPushButton* browse_ = nullptr;
    std::u16string path_;     // the path the edit shows, as the player keeps it
    QString shown_;           // ... and as the edit shows it
    std::u16string startFolder_;
    bool includeSubFolders_ = false;
    std::optional<std::u16string> lastDir_;   // set once a file was chosen
};

// The folder part of a chosen path: everything before its last "/" ("/" for a file in the root).
std::u16string FolderOfPath(const std::u16string& path);

}  // namespace tl
