#pragma once
// Number conversions of the kit's texts: a float or double shown as a whole number is
// truncated toward zero and held inside the 64-bit range (NaN shows as 0 and is reported),
// so no text ever comes from an out-of-range conversion.

#include <cstdint>

namespace KorvaneHelper::ui_numbers {

// Truncated toward zero, saturated at the 64-bit ends; NaN gives 0 with an error naming `what`.
int64_t truncateToInt64(double value, const char* what);
// start + (target − start) × fraction, truncated toward start; the fraction is held to 0..1,
// so the result lies between the two ends, and a fraction of 1 gives exactly `target`.
int64_t interpolate(int64_t start, int64_t target, double fraction);

}  // namespace KorvaneHelper::ui_numbers
