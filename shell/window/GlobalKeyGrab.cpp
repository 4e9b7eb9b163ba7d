#include "shell/window/GlobalKeyGrab.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <set>

#if defined(TUNELUME_HAVE_X11)
#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace tl {

#if defined(TUNELUME_HAVE_X11)

namespace {

struct VkSym {
    uint16_t vk;
    unsigned long sym;
};

constexpr VkSym kSyms[] = {
    {0x08, XK_BackSpace}, {0x09, XK_Tab}, {0x0D, XK_Return}, {0x13, XK_Pause}, {0x1B, XK_Escape},
    {0x20, XK_space}, {0x21, XK_Prior}, {0x22, XK_Next}, {0x23, XK_End}, {0x24, XK_Home},
    {0x25, XK_Left}, {0x26, XK_Up}, {0x27, XK_Right}, {0x28, XK_Down}, {0x2D, XK_Insert},
    {0x2E, XK_Delete}, {0x5D, XK_Menu}, {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},
    {0x6D, XK_KP_Subtract}, {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide},
    {0xAD, XF86XK_AudioMute}, {0xAE, XF86XK_AudioLowerVolume}, {0xAF, XF86XK_AudioRaiseVolume},
    {0xB0, XF86XK_AudioNext}, {0xB1, XF86XK_AudioPrev}, {0xB2, XF86XK_AudioStop},
    {0xB3, XF86XK_AudioPlay}, {0xB4, XF86XK_Mail}, {0xB5, XF86XK_AudioMedia}, {0xB6, XF86XK_Launch0},
    {0xC1, XF86XK_Launch1}, {0xC2, XF86XK_Launch2}, {0xC3, XF86XK_Launch3}, {0xC4, XF86XK_Launch4},
    {0xC5, XF86XK_Launch5}, {0xC6, XF86XK_Launch6}, {0xC7, XF86XK_Launch7}, {0xC8, XF86XK_Launch8},
    {0xC9, XF86XK_Launch9}, {0xCA, XF86XK_LaunchA}, {0xCB, XF86XK_LaunchB}, {0xCC, XF86XK_LaunchC},
    {0xCD, XF86XK_LaunchD}, {0xBA, XK_semicolon}, {0xBB, XK_equal}, {0xBC, XK_comma}, {0xBD, XK_minus},
    {0xBE, XK_period}, {0xBF, XK_slash}, {0xC0, XK_grave}, {0xDB, XK_bracketleft},
    {0xDC, XK_backslash}, {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

// The lock modifiers a press may carry without meaning anything: Caps Lock and Num Lock (Mod2
// on nearly every server). Each key is grabbed with every mix of them.
constexpr unsigned kLockMixes[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned kMeaningful = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

unsigned XModifiers(uint8_t flags) {
    unsigned m = 0;
    if (flags & KeyBinding::kShift) m |= ShiftMask;
    if (flags & KeyBinding::kCtrl) m |= ControlMask;
    if (flags & KeyBinding::kAlt) m |= Mod1Mask;
    if (flags & KeyBinding::kWin) m |= Mod4Mask;
    return m;
}

uint8_t FlagsFromX(unsigned state) {
    uint8_t f = 0;
    if (state & ShiftMask) f |= KeyBinding::kShift;
    if (state & ControlMask) f |= KeyBinding::kCtrl;
    if (state & Mod1Mask) f |= KeyBinding::kAlt;
    if (state & Mod4Mask) f |= KeyBinding::kWin;
    return f;
}

// Errors of our own requests (a grab another client holds) are answered asynchronously; while
// we wait for them this handler notes them instead of letting Xlib's default end the program.
bool g_requestFailed = false;
int NoteError(Display*, XErrorEvent*) {
    g_requestFailed = true;
    return 0;
}

}  // namespace

unsigned long KeysymForVirtualKey(uint16_t key) {
    if (key >= 0x30 && key <= 0x39) return XK_0 + (key - 0x30);
    if (key >= 0x41 && key <= 0x5A) return XK_a + (key - 0x41);
    if (key >= 0x60 && key <= 0x69) return XK_KP_0 + (key - 0x60);
    if (key >= 0x70 && key <= 0x87) return XK_F1 + (key - 0x70);
    for (const VkSym& s : kSyms)
        if (s.vk == key) return s.sym;
    return 0;
}

struct GlobalKeyGrab::Impl {
    struct Grab {
        KeyClaim claim;
        unsigned keycode = 0;
        unsigned mods = 0;
    };
    Display* display = nullptr;
    Window root = 0;
    std::vector<Grab> grabs;
    std::set<unsigned> down;   // keycodes pressed and not yet released

    // Runs `requests` and waits for the server's answer; false when any of them failed.
    template <typename F>
    bool Checked(F&& requests) {
        g_requestFailed = false;
        XErrorHandler previous = XSetErrorHandler(NoteError);
        requests();
        XSync(display, False);
        XSetErrorHandler(previous);
        return !g_requestFailed;
    }
};

GlobalKeyGrab::GlobalKeyGrab(const QByteArray& displayName, QObject* parent)
    : QObject(parent), d_(std::make_unique<Impl>()) {
    d_->display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!d_->display) return;
    d_->root = DefaultRootWindow(d_->display);
    // Holding a key down then gives presses without releases in between, so a repeat is known.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d_->display, True, &supported);
    notifier_ = new QSocketNotifier(ConnectionNumber(d_->display), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &GlobalKeyGrab::ReadEvents);
}

GlobalKeyGrab::~GlobalKeyGrab() {
    if (!d_->display) return;
    ReleaseAll();
    // The socket closes below, before the notifier goes with this object's children.
    notifier_->setEnabled(false);
    XCloseDisplay(d_->display);
}

bool GlobalKeyGrab::Available() const { return d_->display != nullptr; }

void GlobalKeyGrab::ReleaseAll() {
    if (d_->grabs.empty()) return;
    d_->Checked([&] {
        for (const Impl::Grab& g : d_->grabs)
            for (unsigned lock : kLockMixes) XUngrabKey(d_->display, int(g.keycode), g.mods | lock, d_->root);
    });
    d_->grabs.clear();
    d_->down.clear();
}

void GlobalKeyGrab::Hold(const std::vector<KeyClaim>& claims) {
    if (!d_->display) return;
    ReleaseAll();
    for (const KeyClaim& c : claims) {
        const unsigned long sym = KeysymForVirtualKey(c.key);
        const unsigned keycode = sym ? XKeysymToKeycode(d_->display, sym) : 0;
        if (keycode == 0) continue;
        const Impl::Grab g{c, keycode, XModifiers(c.modifiers)};
        const bool taken = d_->Checked([&] {
            for (unsigned lock : kLockMixes)
                XGrabKey(d_->display, int(keycode), g.mods | lock, d_->root, False, GrabModeAsync, GrabModeAsync);
        });
        if (taken) {
            d_->grabs.push_back(g);
        } else {
            // Another program holds it: let go of whatever part we got.
            d_->Checked([&] {
                for (unsigned lock : kLockMixes) XUngrabKey(d_->display, int(keycode), g.mods | lock, d_->root);
            });
        }
    }
    // The sync may have read events into Xlib's queue without the socket showing them.
    QTimer::singleShot(0, this, &GlobalKeyGrab::ReadEvents);
}

std::vector<KeyClaim> GlobalKeyGrab::Held() const {
    std::vector<KeyClaim> held;
    for (const Impl::Grab& g : d_->grabs) held.push_back(g.claim);
    return held;
}

void GlobalKeyGrab::ReadEvents() {
    if (!d_->display) return;
    while (XPending(d_->display) > 0) {
        XEvent ev;
        XNextEvent(d_->display, &ev);
        if (ev.type != KeyPress && ev.type != KeyRelease) continue;
        const unsigned keycode = ev.xkey.keycode;
        if (ev.type == KeyRelease) {
            d_->down.erase(keycode);
            continue;
        }
        const bool repeat = !d_->down.insert(keycode).second;
        const unsigned mods = ev.xkey.state & kMeaningful;
        const auto it = std::find_if(d_->grabs.begin(), d_->grabs.end(),
                                     [&](const Impl::Grab& g) { return g.keycode == keycode && g.mods == mods; });
        if (it != d_->grabs.end() && onPress) onPress(it->claim.key, FlagsFromX(mods), repeat);
    }
}

#else  // no X11 libraries: nothing can be held.

struct GlobalKeyGrab::Impl {};

unsigned long KeysymForVirtualKey(uint16_t) { return 0; }

GlobalKeyGrab::GlobalKeyGrab(const QByteArray&, QObject* parent) : QObject(parent), d_(std::make_unique<Impl>()) {}
GlobalKeyGrab::~GlobalKeyGrab() = default;
bool GlobalKeyGrab::Available() const { return false; }
void GlobalKeyGrab::ReleaseAll() {}
void GlobalKeyGrab::Hold(const std::vector<KeyClaim>&) {}
std::vector<KeyClaim> GlobalKeyGrab::Held() const { return {}; }
void GlobalKeyGrab::ReadEvents() {}

#endif

}  // namespace tl
