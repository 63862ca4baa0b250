#pragma once
// Readable C++ type names for log texts ("KorvaneHelper::Msg", "SetLobbyStateMsg").

#include <string>
#include <typeinfo>

namespace KorvaneHelper {

std::string typeName(const std::type_info& type);

template <class T>
std::string typeName() {
    return typeName(typeid(T));
}

}  // namespace KorvaneHelper
