#pragma once
// The "Plug-ins" page: the decoder plug-ins in load order ("plugins", one row each, single
// selection) and "Configure..." ("configure"), which opens the selected plug-in's own settings;
// so does a double click on a row. "Configure..." is enabled only while a row is selected. The
// page has nothing to apply.
//
// User-interface thread only.
#include <QStringList>
#include <functional>

#include "dialogs/OptionsPage.h"

class QPushButton;
class QTreeWidget;

namespace tl {

class PluginsPage : public OptionsPage {
    Q_OBJECT
public:
    // configure: opens the settings of plug-in `index` (its place in `names`) over `page`.
    using Configure = std::function<void(int index, QWidget* page)>;

    PluginsPage(const QStringList& names, Configure configure, QWidget* parent = nullptr);
    QString Title() const override { return tr("Plug-ins"); }
    void Apply(MainSettings&) override {}

    QTreeWidget* List() const { return list_; }
    // The selected plug-in's settings; nothing without a selection.
    void ConfigureSelected();

private:
    Configure configure_;
    QTreeWidget* list_ = nullptr;
    QPushButton* configureButton_ = nullptr;
};

}  // namespace tl
