#pragma once
// The version of the in-house library.

#include <string_view>

namespace KorvaneHelper {

struct KorvaneHelperVersion {
    static constexpr std::string_view version = "0.0.1";
};

}  // namespace KorvaneHelper
