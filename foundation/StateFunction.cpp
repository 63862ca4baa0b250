/*
 * Runs one set of callbacks at a time, picked by integer type: setCase ends the current set and
 * begins the next, and update drives whichever is current.
 */
#include "foundation/StateFunction.h"

#include "foundation/Logx.h"

#include <utility>

namespace KorvaneHelper {

void StateFunction::initialize() { m_curType = -1; }

void StateFunction::update() {
    if (m_curCase && m_curCase->update()) m_curCase->update()();
}

void StateFunction::addCase(int32_t type, StateFunctionCase stateFunctionCase) {
    if (m_cases.contains(type)) {
        Logx::error("Failed addCase(), {0} type is already exist", type);
        return;
    }
    m_cases.emplace(type, std::move(stateFunctionCase));
}

void StateFunction::setCase(int32_t type, Args args) {
    if (Logx::isActive()) Logx::assert_(type >= 0);
    if (m_curCase) {
        StateFunctionCase* ending = m_curCase;
        // Cleared before the end callback runs, so a setCase made inside that callback does not
        // end the same case a second time.
        m_curCase = nullptr;
        if (ending->end()) ending->end()();
    }
    m_curType = type;
    const auto found = m_cases.find(type);
    if (found == m_cases.end()) {
        Logx::error("Failed setCase(), {0} type is not found", type);
        return;
    }
    m_curCase = &found->second;
    if (m_curCase->begin()) m_curCase->begin()(args);
}

}  // namespace KorvaneHelper
