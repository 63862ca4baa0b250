/*
 * Keeps listeners in a map by id and passes requests on to the one they name. Starting, stopping
 * and registering callables go through findListener(), which logs a missing id; existListener() is
 * the quiet check. The map's references can outlast the objects they point to, so an entry counts
 * as registered only while its reference still resolves.
 */
#include "foundation/CoolTimeHelper.h"

#include "foundation/TimeHelper.h"

#include <vector>

namespace KorvaneHelper {

std::string CoolTimeHelper::listenerName(const std::string& typeName, int64_t id) {
    // "KorvaneHelper::CoolTimeListener" with id 42 becomes "CoolTimeListener42"; a name without
    // "::" is kept whole.
    const size_t colon = typeName.rfind("::");
    std::string name = colon == std::string::npos ? typeName : typeName.substr(colon + 2);
    name += std::to_string(id);
    return name;
}

void CoolTimeHelper::delListener(int64_t id) {
    const auto it = m_listeners.find(id);
    if (it == m_listeners.end()) return;
    // Copied out first, because erase() ends the map's own entry; the id is then already
    // unregistered when the listener is disposed.
    const engine::Ref<CoolTimeListener> listener = it->second;
    m_listeners.erase(it);
    Disposable::destroy(listener.get());
}

void CoolTimeHelper::startAll() {
    // By a copy of the ids: a start callable may add or delete listeners.
    std::vector<int64_t> ids;
    ids.reserve(m_listeners.size());
    for (const auto& entry : m_listeners) ids.push_back(entry.first);
    for (const int64_t id : ids) {
        // An id deleted by an earlier start callable is skipped here, since start() would log an
        // error for it.
        if (existListener(id)) start(id);
    }
}

void CoolTimeHelper::start(int64_t id) {
    if (CoolTimeListener* listener = findListener(id)) listener->start();
}

void CoolTimeHelper::restart(int64_t id, int64_t coolTime) {
    if (CoolTimeListener* listener = findListener(id)) listener->restart(coolTime);
}

void CoolTimeHelper::stop(int64_t id) {
    if (CoolTimeListener* listener = findListener(id)) listener->stop();
}

void CoolTimeHelper::regist(const CoolTimeListener::RegistCallback& callback) {
    if (CoolTimeListener* listener = findListener(callback.id)) listener->regist(callback);
}

void CoolTimeHelper::unregist(const CoolTimeListener::RegistCallback& callback) {
    if (CoolTimeListener* listener = findListener(callback.id)) listener->unregist(callback);
}

CoolTimeListener* CoolTimeHelper::findListener(int64_t id) const {
    if (const auto it = m_listeners.find(id); it != m_listeners.end()) {
        if (CoolTimeListener* listener = it->second.get()) return listener;
    }
    Logx::error("failed find cooltime listener id {0}", id);
    return nullptr;
}

bool CoolTimeHelper::existListener(int64_t id) const {
    const auto it = m_listeners.find(id);
    return it != m_listeners.end() && it->second;
}

int64_t CoolTimeHelper::getCoolTime(int64_t id) const {
    const CoolTimeListener* listener = findListener(id);
    return listener ? listener->coolTime() : 0;
}

bool CoolTimeHelper::isCoolTime(int64_t id) const { return TimeHelper::isCoolTime(getCoolTime(id)); }

void CoolTimeHelper::initialize() { clear(); }

void CoolTimeHelper::clear() {
    // The map is emptied first: destroying is deferred, and a listener still alive until the
    // end of the frame is no longer registered, nor waiting.
    std::map<int64_t, engine::Ref<CoolTimeListener>> listeners;
    listeners.swap(m_listeners);
    for (const auto& entry : listeners) {
        if (CoolTimeListener* listener = entry.second.get()) {
            // Stops only the wait, so the end callables are not told, unlike with stop().
            listener->stopCoolTimeCoroutine();
            engine::destroy(listener->gameObject());
        }
    }
}

}  // namespace KorvaneHelper
