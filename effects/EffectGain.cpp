#include <cmath>

#include "effects/Surround.h"

namespace tl {

int EffectGainPercent(int rate) {
    return static_cast<int>(std::trunc(std::pow(10.0, rate * -0.00175) * 100.0));
}

}  // namespace tl
