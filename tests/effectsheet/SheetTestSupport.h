#pragma once
// The effect sheet's tests run against a real player core (engine on the Null device) in a home
// folder of their own, so presets and settings never touch the user's.
#include <QTest>
#include <memory>
#include <string>

#include "dialogs/EffectSheet.h"
#include "shell/window/PlayerBridge.h"
#include "tests/support/PlayerHome.h"

namespace tl::test {

struct SheetRig {
    SheetRig() : home("effectsheet-home") { bridge = std::make_unique<PlayerBridge>(); }
    EffectSheet& Sheet() {
        if (!sheet) sheet = std::make_unique<EffectSheet>(*bridge, ScreenMetrics{});
        return *sheet;
    }
    template <typename T>
    T* Find(const char* name) {
        T* found = Sheet().findChild<T*>(QString::fromLatin1(name));
        if (!found) qWarning("no control named %s", name);
        return found;
    }
    std::string PresetPath(const std::string& file) const { return home.Path("Presets/" + file); }

    PlayerHome home;
    std::unique_ptr<PlayerBridge> bridge;
    std::unique_ptr<EffectSheet> sheet;   // goes first, then the bridge it edits
};

}  // namespace tl::test
