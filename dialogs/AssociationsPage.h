#pragma once
// The "Associations" page: one ticked row per file type the player can take over ("types", in the
// order offered: the player's audio types, the playlists, the plug-ins' types), ticked when the
// player is the type's default application now; "Check All" ("checkAll") and "Clear All"
// ("clearAll"). Nothing is written before the sheet's OK: then a ticked row not yet associated is
// associated, and an unticked row that is associated gives its type back.
//
// User-interface thread only. The registry file behind `associations` must outlive the page.
#include <vector>

#include "dialogs/OptionsPage.h"
#include "settings/Associations.h"

class QTreeWidget;

namespace tl {

class AssociationsPage : public OptionsPage {
    Q_OBJECT
public:
    AssociationsPage(std::vector<OfferedType> types, Associations associations, QWidget* parent = nullptr);
    QString Title() const override { return tr("Associations"); }
    // Writes the associations; the settings copy itself is not touched.
    void Apply(MainSettings& settings) override;

    QTreeWidget* List() const { return list_; }
    void CheckAll(bool on);

private:
    std::vector<OfferedType> types_;
    Associations associations_;
    QTreeWidget* list_ = nullptr;
};

}  // namespace tl
