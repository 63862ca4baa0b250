#pragma once
// The JSON forms of the value types in the settings assets that JsonHelper does not know by
// itself. The rest comes from elsewhere: numbers, texts, lists and records from JsonHelper
// (records by their field lists), 2D and 3D vectors as {"x", "y"(, "z")}, fMinMax and iMinMax
// as {"min", "max"}, curves as arrays of keys (foundation/AnimationCurve.h), key pairs as
// {"iv", "key"} (foundation/Settings.h), and sprites as their resource path, a text.
//
// - engine::Color: {"r", "g", "b", "a"}, floats; an absent channel keeps the value it had
//   (the field's default).

#include "foundation/AnimationCurve.h"
#include "foundation/JsonHelper.h"
#include "foundation/MinMax.h"

#include "engine/core/Types.h"

template <>
struct KorvaneHelper::JsonCodec<engine::Color> {
    static void write(Json& out, const engine::Color& c) {
        out = Json::object();
        JsonHelper::write(out["r"], c.r);
        JsonHelper::write(out["g"], c.g);
        JsonHelper::write(out["b"], c.b);
        JsonHelper::write(out["a"], c.a);
    }
    static bool read(const Json& in, engine::Color& c) {
        if (!in.is_object()) return JsonHelper::mismatch(in, "an object");
        return JsonHelper::readKey(in, "r", c.r) && JsonHelper::readKey(in, "g", c.g) && JsonHelper::readKey(in, "b", c.b) &&
               JsonHelper::readKey(in, "a", c.a);
    }
};
