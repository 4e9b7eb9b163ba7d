#pragma once
// Whether the machine runs on external power, as the kernel's power-supply class tells it.
//
// A supply of type "Mains" that is online means external power. When there are mains supplies
// and none is online, the machine runs on its battery. A machine that lists no mains supply at
// all (a desktop, a virtual machine, a charger that shows up under another type) counts as on
// external power unless a battery says it is discharging: the rule that turns the display off
// only on battery then never fires on a machine it cannot tell about.
//
// Reads a handful of small files; any thread, no state.
#include <string>

namespace tl {

class PowerSource {
public:
    virtual ~PowerSource() = default;
    virtual bool OnExternalPower() = 0;
};

class SysfsPowerSource final : public PowerSource {
public:
    // root: the folder holding one folder per supply.
    explicit SysfsPowerSource(std::string root = "/sys/class/power_supply") : root_(std::move(root)) {}
    bool OnExternalPower() override;

private:
    std::string root_;
};

}  // namespace tl
