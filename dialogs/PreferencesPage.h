#pragma once
// The "Preferences" page: eight boxes, each one setting on or off. Each box is named after its
// setting ("DrawPeek", "SaveDefPlayList", "AddExisting", "Resume", "PlayOnStart", "TrayIcon",
// "ScrollTitle", "ShowBubble").
//
// User-interface thread only.
#include <cstdint>
#include <vector>

#include "dialogs/OptionsPage.h"

class QCheckBox;

namespace tl {

class SettingsStore;

class PreferencesPage : public OptionsPage {
    Q_OBJECT
public:
    explicit PreferencesPage(const MainSettings& settings, QWidget* parent = nullptr);
    QString Title() const override { return tr("Preferences"); }
    void Apply(MainSettings& settings) override;

private:
    struct Box {
        QCheckBox* box;
        int32_t SettingsStore::*field;
    };
    std::vector<Box> boxes_;
};

}  // namespace tl
