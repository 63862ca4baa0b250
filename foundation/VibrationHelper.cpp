#include "foundation/VibrationHelper.h"

namespace KorvaneHelper {

void VibrationHelper::Dispose() {}

}  // namespace KorvaneHelper
