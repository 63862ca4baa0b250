/*
 * Converts kart presets to and from JSON text. Both directions walk the preset's own forEachField,
 * which hands over a key name and a field, and overload resolution on the field type picks the
 * matching read or write helper. Loading works on a copy and commits it at the end, so a failed
 * load leaves the caller's preset as it was. The templates are defined here and instantiated at
 * the bottom for the preset types in use.
 */
#include "foundation/Logx.h"
#include "kart/physics/KartPresets.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <type_traits>

namespace DrovaneKartPhysics {

namespace {

using Json = nlohmann::ordered_json;

void read(const Json& j, float& v) { v = j.get<float>(); }
void read(const Json& j, int32_t& v) { v = j.get<int32_t>(); }
void read(const Json& j, bool& v) { v = j.get<bool>(); }
void read(const Json& j, std::string& v) { v = j.get<std::string>(); }
// Components are optional: {"y": 2} changes y and keeps x and z.
void read(const Json& j, engine::Vector3& v) {
    if (j.contains("x")) v.x = j.at("x").get<float>();
    if (j.contains("y")) v.y = j.at("y").get<float>();
    if (j.contains("z")) v.z = j.at("z").get<float>();
}
// Accepts both {"value": 5} and a bare 5; write() produces the object form.
void read(const Json& j, engine::LayerMask& v) {
    if (j.is_object()) {
        if (j.contains("value")) v.value = j.at("value").get<uint32_t>();
    } else {
        v.value = j.get<uint32_t>();
    }
}
template <class E>
    requires std::is_enum_v<E>
void read(const Json& j, E& v) {
    // Enums are stored by number, so renumbering an enum changes what saved presets mean.
    v = static_cast<E>(j.get<int32_t>());
}
void read(const Json& j, WallDetectProps& v) {
    if (j.contains("wallDetectionType")) read(j.at("wallDetectionType"), v.wallDetectionType);
    if (j.contains("wallDotLimit")) read(j.at("wallDotLimit"), v.wallDotLimit);
    if (j.contains("wallMask")) read(j.at("wallMask"), v.wallMask);
    if (j.contains("wallTag")) read(j.at("wallTag"), v.wallTag);
}

Json write(float v) { return v; }
Json write(int32_t v) { return v; }
Json write(bool v) { return v; }
Json write(const std::string& v) { return v; }
// Each inner pair starts with a string, which makes nlohmann build an object instead of an array.
Json write(const engine::Vector3& v) { return Json{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }
Json write(const engine::LayerMask& v) { return Json{{"value", v.value}}; }
template <class E>
    requires std::is_enum_v<E>
Json write(E v) {
    return static_cast<int32_t>(v);
}
Json write(const WallDetectProps& v) {
    return Json{{"wallDetectionType", write(v.wallDetectionType)},
                {"wallDotLimit", v.wallDotLimit},
                {"wallMask", write(v.wallMask)},
                {"wallTag", write(v.wallTag)}};
}

}  // namespace

template <class Preset>
bool presetFromJson(const std::string& text, Preset& preset) {
    // With exceptions turned off, a syntax error yields a discarded value, tested below.
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (KorvaneHelper::Logx::isActive()) KorvaneHelper::Logx::error("Kart preset is not a JSON object");
        return false;
    }
    Preset copy = preset;
    try {
        copy.forEachField([&](const char* name, auto& field) {
            // A missing key keeps the value the caller's preset already had, so partial files act
            // as overrides.
            if (j.contains(name)) read(j.at(name), field);
        });
    } catch (const Json::exception& e) {
        if (KorvaneHelper::Logx::isActive()) KorvaneHelper::Logx::error("Kart preset field: {0}", std::string(e.what()));
        return false;
    }
    preset = copy;
    return true;
}

template <class Preset>
std::string presetToJson(const Preset& preset) {
    Json j = Json::object();
    Preset copy = preset;
    copy.forEachField([&](const char* name, auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, float>) {
            // JSON has no NaN or infinity; nlohmann would write null, which fails to read back as
            // a float. Leaving the key out lets a later load keep its existing value.
            if (!std::isfinite(field)) return;
        }
        j[name] = write(field);
    });
    return j.dump(2);
}

// A new preset type needs its own line in the list below, or callers in other source files will
// not link.
#define KART_PRESET_JSON(T)                                   \
    template bool presetFromJson<T>(const std::string&, T&); \
    template std::string presetToJson<T>(const T&);
KART_PRESET_JSON(KartDimensionsPreset)
KART_PRESET_JSON(KartSpeedPreset)
KART_PRESET_JSON(KartSteerPreset)
KART_PRESET_JSON(KartSuspensionPreset)
KART_PRESET_JSON(KartWheelsPreset)
KART_PRESET_JSON(KartJumpPreset)
KART_PRESET_JSON(KartDriftPreset)
KART_PRESET_JSON(KartBoostPreset)
KART_PRESET_JSON(KartWallsPreset)
#undef KART_PRESET_JSON

}  // namespace DrovaneKartPhysics
