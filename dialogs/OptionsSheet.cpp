/*
 * Shows the option pages as tabs over one shared copy of the settings. The constructor takes that
 * copy from the bridge, and each maker in OptionsPageList builds its page from it. Nothing flows
 * back until accept, which has the pages write into the copy and then gives the bridge the
 * settings as they were at opening together with the edited ones.
 */
#include "dialogs/OptionsSheet.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "dialogs/AssociationsPage.h"
#include "dialogs/ButtonsPage.h"
#include "dialogs/DecoderPage.h"
#include "dialogs/DisplayPage.h"
#include "dialogs/EffectSheet.h"
#include "dialogs/LyricsSettingPage.h"
#include "dialogs/OptionsPage.h"
#include "dialogs/PluginsPage.h"
#include "dialogs/PreferencesPage.h"
#include "dialogs/SkinPage.h"
#include "dialogs/StreamingPage.h"
#include "settings/Associations.h"
#include "shell/window/PlayerBridge.h"

namespace tl {

namespace {

// A page made from the settings copy alone.
template <class P>
OptionsPage* Plain(const OptionsContext& c, QWidget* parent) {
    return new P(c.settings, parent);
}

OptionsPage* MakeSkinPage(const OptionsContext& c, QWidget* parent) { return new SkinPage(c.settings, parent, c.choose); }

OptionsPage* MakeAssociationsPage(const OptionsContext& c, QWidget* parent) {
    return new AssociationsPage(c.bridge.OfferedFileTypes(), c.bridge.FileAssociations(), parent);
}

OptionsPage* MakePluginsPage(const OptionsContext& c, QWidget* parent) {
    PlayerBridge& bridge = c.bridge;
    // The lambda captures the bridge itself, not the context, because the context is a local of
    // the sheet's constructor and is gone by the time the page calls this.
    return new PluginsPage(bridge.PluginNames(), [&bridge](int index, QWidget* page) {
        bridge.ConfigurePlugin(index, page->window()->winId());
    }, parent);
}

}  // namespace

std::vector<OptionsPageMaker> OptionsPageList() {
    // The sheet's pages in tab order. A page whose constructor is (const MainSettings&, QWidget*)
    // joins with one line: Plain<ItsPage>.
    return {
        Plain<PreferencesPage>,
        Plain<DecoderPage>,
        Plain<StreamingPage>,
        MakeSkinPage,
        MakeAssociationsPage,
        MakePluginsPage,
        Plain<ButtonsPage>,
        Plain<DisplayPage>,
        Plain<LyricsSettingPage>,
    };
}

OptionsSheet::OptionsSheet(PlayerBridge& bridge, QWidget* parent, Chooser choose)
    : QDialog(parent), bridge_(bridge), opened_(bridge.Settings()), edited_(opened_) {
    setWindowTitle(tr("Options"));
    setObjectName(QStringLiteral("optionsSheet"));
    tabs_ = new QTabWidget(this);
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setUsesScrollButtons(true);
    const OptionsContext context{bridge, edited_, std::move(choose)};
    for (const OptionsPageMaker& make : OptionsPageList()) {
        // Pages are made without a parent; addTab puts them under the tab widget, which then
        // destroys them. A maker may return null, and its tab is left out.
        OptionsPage* page = make(context, nullptr);
        if (page) tabs_->addTab(page, page->Title());
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);

    // The handheld's sheet filled its screen: start at the window's client size.
    const ScreenMetrics metrics = EffectSheetMetrics(bridge, parent);
    resize(metrics.Sx(240), metrics.Sy(268));
}

int OptionsSheet::PageCount() const { return tabs_->count(); }

// Null for an index outside the tabs or a widget that is not an options page.
OptionsPage* OptionsSheet::Page(int index) const { return dynamic_cast<OptionsPage*>(tabs_->widget(index)); }

void OptionsSheet::accept() {
    // Every page is applied, even one whose tab was never opened, and all of them before the
    // bridge sees the copy.
    for (int i = 0; i < PageCount(); ++i)
        if (OptionsPage* page = Page(i)) page->Apply(edited_);
    // Not written now, the values are still in use and written again at exit.
    if (!bridge_.ApplyOptions(opened_, edited_)) std::fputs("The settings file could not be written.\n", stderr);
    QDialog::accept();
}

void ShowOptionsSheet(PlayerBridge& bridge, QWidget* parent, OptionsSheet::Chooser choose) {
    OptionsSheet sheet(bridge, parent, std::move(choose));
    // exec returns only when the sheet has closed, so a sheet on the stack lives long enough.
    sheet.exec();
}

}  // namespace tl
