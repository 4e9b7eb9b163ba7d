#pragma once
// The effect sheet's tests run against a real player core (engine on the Null device) in a home
// folder of their own, so presets and settings never touch the user's.
#include <QByteArray>
#include <QTest>
#include <memory>
#include <string>

#include "dialogs/EffectSheet.h"
#include "shell/window/PlayerBridge.h"
#include "tests/support/TempDir.h"

namespace tl::test {

struct SheetRig {
    SheetRig() : home("effectsheet-home") {
        qputenv("TUNELUME_HOME", QByteArray::fromStdString(home.path()));
        qputenv("TUNELUME_AUDIO", "null");
        bridge = std::make_unique<PlayerBridge>();
    }
    ~SheetRig() {
        sheet.reset();
        bridge.reset();
        qunsetenv("TUNELUME_HOME");
    }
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

    TempDir home;
    std::unique_ptr<PlayerBridge> bridge;
    std::unique_ptr<EffectSheet> sheet;
};

}  // namespace tl::test
