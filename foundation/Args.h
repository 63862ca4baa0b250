#pragma once
// Argument arrays of states and scene loads: any values, read back by position and type.
//
//   setCase(eLobbyState::Garage, Args{carId, std::string("paint")});
//   int carId = argAt<int>(args, 0).value_or(0);

#include <any>
#include <cstddef>
#include <optional>
#include <vector>

namespace KorvaneHelper {

using Args = std::vector<std::any>;

// The argument at `index` when there is one of exactly type T; nullopt otherwise.
template <class T>
std::optional<T> argAt(const Args& args, std::size_t index) {
    if (index >= args.size()) return std::nullopt;
    if (const T* value = std::any_cast<T>(&args[index])) return *value;
    return std::nullopt;
}

}  // namespace KorvaneHelper
