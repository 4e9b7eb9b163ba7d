#pragma once
// The display's power through the X server's DPMS extension, where there is an X display that
// offers it. Without one (Wayland, no display, a server without DPMS) the switch reads 0 and
// fails every Set: the display-power rules then change nothing.
//
// User-interface thread only.
#include <memory>

#include "shell/DisplayPower.h"

namespace tl {

class DpmsDisplay final : public DisplaySwitch {
public:
    // Connects to the display named by DISPLAY, only when the window runs on X ("xcb").
    explicit DpmsDisplay(bool onX11);
    ~DpmsDisplay() override;

    bool Available() const;
    int Query() override;
    bool Set(bool on) override;

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};

}  // namespace tl
