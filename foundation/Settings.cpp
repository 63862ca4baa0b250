#include "foundation/Settings.h"

#include "engine/core/Log.h"

namespace KorvaneHelper {

void BaseDebugSettings::apply() const {
    // Straight to the console, not through the logger, whose level is set here.
    engine::Log::info(StringFormat::format("Is Debug {0}", m_isDebug));
    Debugx::isActive = m_isDebug;
    if (m_isDebug) {
        Logx::setLevel(m_log.level);
        Logx::setFilter(m_log.filter);
    } else {
        Logx::setLevel(Logx::eLevel::Off);
    }
}

}  // namespace KorvaneHelper
