#include <cmath>

#include "effects/Surround.h"

namespace tl {

int EffectGainPercent(int rate) {
    const double g = std::trunc(std::pow(10.0, rate * -0.00175) * 100.0);
    // A hostile negative rate would overflow the int; the product stays meaningful up to here.
    if (!(g < 1.0e6)) return 1000000;
    return static_cast<int>(g);
}

}  // namespace tl
