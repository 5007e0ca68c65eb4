#pragma once
#include <array>
#include <cstdint>

namespace nebulka {

/// The step sizes of the limit step menu, in menu order (tags 0, 10, ... 90).
constexpr std::array<double, 10> kLimitSteps = {1, 5, 10, 50, 100, 500, 1000, 10000, 100000, 1000000};
constexpr double kDefaultLimitStep = 10;

/// Step of a menu item's tag (0, 10, ... 90); any other tag gives 1.
inline double StepOfTag(int tag) {
    if (tag < 0 || tag % 10 != 0 || tag / 10 >= int(kLimitSteps.size())) return 1;
    return kLimitSteps[std::size_t(tag / 10)];
}

/// The largest step a range class offers: 50 (8-bit), 1000 (16-bit), 1000000 (wide).
inline double LargestStep(int rangeClass) {
    return rangeClass == 0 ? 50 : rangeClass == 1 ? 1000 : 1000000;
}

/// Whether the step item with this step is enabled for the range class.
inline bool StepEnabled(double step, int rangeClass) { return step <= LargestStep(rangeClass); }

/// A step kept from the previous image, reduced to what the newly loaded image's class offers.
inline double StepAfterLoad(double step, int rangeClass) {
    const double largest = LargestStep(rangeClass);
    return step > largest ? largest : step;
}

/// A step chosen from the menu: outside the wide class nothing above 1000 is used.
inline double ChosenStep(int tag, int rangeClass) {
    const double step = StepOfTag(tag);
    return rangeClass != 2 && step > 1000 ? 1000 : step;
}

/// A slider position moved by a key or an arrow button: held within 0..maximum.
inline double MovedPosition(double position, double delta, double maximum) {
    const double p = position + delta;
    return p < 0 ? 0 : p > maximum ? maximum : p;
}

}  // namespace nebulka
