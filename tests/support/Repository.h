#pragma once
// The repository's root folder, as the build saw it. Tests that read the shipped assets or a
// source header use it; it does not depend on how the compiler spells __FILE__ (ccache with a
// base folder makes that path relative).

#include <filesystem>

namespace testing_support {

inline std::filesystem::path repositoryRoot() { return std::filesystem::path(KART_SOURCE_DIR); }

}  // namespace testing_support
