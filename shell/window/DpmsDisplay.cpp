#include "shell/window/DpmsDisplay.h"

#if TUNELUME_HAVE_DPMS
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#endif

namespace tl {

#if TUNELUME_HAVE_DPMS

namespace {

// An X error must not end the program (Xlib's default handler exits): the call just fails.
bool xFailed = false;
int NoteError(Display*, XErrorEvent*) {
    xFailed = true;
    return 0;
}

// Runs one request with errors caught; false when the server refused it.
template <typename F>
bool Guarded(Display* d, F&& request) {
    xFailed = false;
    XErrorHandler previous = XSetErrorHandler(&NoteError);
    const bool ok = request();
    XSync(d, False);
    XSetErrorHandler(previous);
    return ok && !xFailed;
}

}  // namespace

struct DpmsDisplay::Connection {
    Display* display = nullptr;
    // DPMS was off and we turned it on to switch the display off: put back when the display
    // comes on, so the user's own choice stays.
    bool enabledByUs = false;
    ~Connection() {
        if (!display) return;
        if (enabledByUs) Guarded(display, [&] { return DPMSDisable(display) != 0; });
        XCloseDisplay(display);
    }
};

DpmsDisplay::DpmsDisplay(bool onX11) {
    if (!onX11) return;
    auto c = std::make_unique<Connection>();
    c->display = XOpenDisplay(nullptr);
    if (!c->display) return;
    int event = 0, error = 0;
    if (!DPMSQueryExtension(c->display, &event, &error) || !DPMSCapable(c->display)) return;
    x_ = std::move(c);
}

DpmsDisplay::~DpmsDisplay() = default;

bool DpmsDisplay::Available() const { return x_ != nullptr; }

int DpmsDisplay::Query() {
    if (!x_) return 0;
    CARD16 level = 0;
    BOOL enabled = False;
    if (!DPMSInfo(x_->display, &level, &enabled)) return 0;
    // With DPMS disabled the server never blanks the monitor: it is on.
    if (!enabled) return 1;
    return level == DPMSModeOn ? 1 : 4;
}

bool DpmsDisplay::Set(bool on) {
    if (!x_) return false;
    Display* d = x_->display;
    if (!on) {
        // Forcing a level needs DPMS enabled.
        CARD16 level = 0;
        BOOL enabled = False;
        if (DPMSInfo(d, &level, &enabled) && !enabled) {
            if (!Guarded(d, [&] { return DPMSEnable(d) != 0; })) return false;
            x_->enabledByUs = true;
        }
        return Guarded(d, [&] { return DPMSForceLevel(d, DPMSModeOff) != 0; });
    }
    const bool ok = Guarded(d, [&] { return DPMSForceLevel(d, DPMSModeOn) != 0; });
    if (x_->enabledByUs && Guarded(d, [&] { return DPMSDisable(d) != 0; })) x_->enabledByUs = false;
    return ok;
}

#else

struct DpmsDisplay::Connection {};
DpmsDisplay::DpmsDisplay(bool) {}
DpmsDisplay::~DpmsDisplay() = default;
bool DpmsDisplay::Available() const { return false; }
int DpmsDisplay::Query() { return 0; }
bool DpmsDisplay::Set(bool) { return false; }

#endif

}  // namespace tl
