/*
 * Keeps scene objects under string keys in one map of engine handles, so an entry can outlast its
 * object. A lookup can therefore come back empty for two reasons, an unknown key or a dead handle.
 * Only add and destroy change the map; find and active stay silent on a miss.
 */
#include "foundation/TempInstanceBuffer.h"

#include "foundation/Logx.h"

namespace KorvaneHelper {

void TempInstanceBuffer::add(std::string_view key, engine::GameObject* obj) {
    Logx::assert_(!key.empty(), "Failed add temp instance buffer, key is null or empty");
    Logx::assert_(obj != nullptr, "Failed add temp instance buffer, obj is null, key {0}", key);
    // Tested again after the asserts, so nothing is registered even when an assert lets execution
    // go on.
    if (key.empty() || !obj) return;
    if (m_buffers.contains(key)) {
        Logx::warn("Failed add temp instance buffer, obj is exist, key {0}", key);
        return;
    }
    m_buffers.emplace(std::string(key), engine::Ref<engine::GameObject>(obj));
}

// Looks at the key alone: true even when the object behind it is gone, so use find to learn
// whether it is live.
bool TempInstanceBuffer::exist(std::string_view key) const { return m_buffers.contains(key); }

engine::GameObject* TempInstanceBuffer::find(std::string_view key) const {
    auto it = m_buffers.find(key);
    return it == m_buffers.end() ? nullptr : it->second.get();
}

engine::GameObject* TempInstanceBuffer::findForGet(std::string_view key) const {
    Logx::assert_(!key.empty(), "Failed get temp instance buffer, key is null or empty");
    auto it = m_buffers.find(key);
    if (it == m_buffers.end()) {
        Logx::warn("Failed get temp instance buffer, failed find object, key {0}", key);
        return nullptr;
    }
    return it->second.get();
}

void TempInstanceBuffer::active(std::string_view key, bool isActive) {
    Logx::assert_(!key.empty(), "key is null or empty");
    if (engine::GameObject* go = find(key)) go->setActive(isActive);
}

void TempInstanceBuffer::destroy(std::string_view key) {
    Logx::assert_(!key.empty(), "Failed destroy temp instance buffer, key is null or empty");
    auto it = m_buffers.find(key);
    engine::GameObject* go = it == m_buffers.end() ? nullptr : it->second.get();
    if (!go) {
        Logx::warn("Failed destroy temp instance buffer, failed find object, key {0}", key);
        return;
    }
    // The object's pointer was read from the handle beforehand, because erasing the entry destroys
    // the handle.
    m_buffers.erase(it);
    engine::destroy(go);
}

}  // namespace KorvaneHelper
