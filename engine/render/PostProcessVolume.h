#pragma once
// A post-processing volume: recorded as data, drawing nothing yet. A global volume applies
// everywhere; its named settings (bloom, vignette, colour adjustments ...) are floats.

#include "engine/core/Component.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {

class PostProcessVolume : public Component {
public:
    bool isGlobal = true;
    float weight = 1.0f;
    float priority = 0.0f;

    void setParameter(std::string_view name, float value) { m_parameters[std::string(name)] = value; }
    // 0 when never set.
    float parameter(std::string_view name) const {
        auto it = m_parameters.find(name);
        return it == m_parameters.end() ? 0.0f : it->second;
    }
    const std::map<std::string, float, std::less<>>& parameters() const { return m_parameters; }

private:
    std::map<std::string, float, std::less<>> m_parameters;
};

}  // namespace engine
