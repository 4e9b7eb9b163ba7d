#pragma once
// The "Options" sheet: the option pages with their tabs at the bottom, all editing one copy of the
// settings. OK lets every page write its controls into the copy and hands it to the player, which
// takes what changed, gives the engine its part and writes the settings file at once (the window
// then reads the skin again and re-applies the peak meter). Cancel changes nothing.
//
// User-interface thread only. The bridge must outlive the sheet.
#include <QDialog>
#include <functional>
#include <vector>

#include "dialogs/FileChooser.h"
#include "settings/MainSettings.h"

class QTabWidget;

namespace tl {

class OptionsPage;
class PlayerBridge;

// What a page may be made from.
struct OptionsContext {
    PlayerBridge& bridge;
    const MainSettings& settings;   // the sheet's copy, as the pages start from it
    std::function<int(ChooserState&, QWidget*)> choose;
};

using OptionsPageMaker = std::function<OptionsPage*(const OptionsContext& context, QWidget* parent)>;

// The pages in their tab order.
std::vector<OptionsPageMaker> OptionsPageList();

class OptionsSheet : public QDialog {
    Q_OBJECT
public:
    using Chooser = std::function<int(ChooserState&, QWidget*)>;

    // choose: the file chooser the pages browse with (tl::ChooseFiles, or a test's own).
    explicit OptionsSheet(PlayerBridge& bridge, QWidget* parent = nullptr, Chooser choose = &ChooseFiles);

    QTabWidget* Tabs() const { return tabs_; }
    int PageCount() const;
    OptionsPage* Page(int index) const;
    // The copy the pages edit.
    const MainSettings& Edited() const { return edited_; }

    // OK: every page applied into the copy, the copy handed to the player, the sheet closed.
    void accept() override;

private:
    PlayerBridge& bridge_;
    const MainSettings opened_;
    MainSettings edited_;
    QTabWidget* tabs_ = nullptr;
};

// The "Options..." command: runs the sheet modally over `parent`.
void ShowOptionsSheet(PlayerBridge& bridge, QWidget* parent, OptionsSheet::Chooser choose = &ChooseFiles);

}  // namespace tl
