#pragma once
// The player's buttons held system-wide while another program is in front: passive key grabs on
// the X root window, through a display connection of our own whose socket the event loop
// watches. Where no X display can be opened (Wayland, offscreen, a dead server) nothing is held
// and nothing fails; a key another program holds already is skipped.
//
// User-interface thread only.
#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "shell/KeyRouter.h"

class QSocketNotifier;

namespace tl {

// The seam the window's key input holds keys through (tests give their own).
class KeyGrabber {
public:
    virtual ~KeyGrabber() = default;
    // Replaces the held keys by `claims` (empty: none).
    virtual void Hold(const std::vector<KeyClaim>& claims) = 0;
    // What is held now: the claims that could be taken.
    virtual std::vector<KeyClaim> Held() const = 0;
    // Called with each press of a held key: the key, the modifiers held with it, and whether it
    // is the key's auto-repeat.
    std::function<void(uint16_t key, uint8_t modifiers, bool autoRepeat)> onPress;
};

class GlobalKeyGrab final : public QObject, public KeyGrabber {
    Q_OBJECT
public:
    // displayName: as XOpenDisplay takes it; empty for $DISPLAY.
    explicit GlobalKeyGrab(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~GlobalKeyGrab() override;

    // True when a display connection is open.
    bool Available() const;

    void Hold(const std::vector<KeyClaim>& claims) override;
    std::vector<KeyClaim> Held() const override;

private:
    void ReadEvents();
    void ReleaseAll();

    struct Impl;
    std::unique_ptr<Impl> d_;
    QSocketNotifier* notifier_ = nullptr;
};

// The X keysym of a virtual key of the key map; 0 when X has no key for it.
unsigned long KeysymForVirtualKey(uint16_t key);

}  // namespace tl
