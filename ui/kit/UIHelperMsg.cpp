/*
 * Stores one shared record per message id, with the callbacks in order and a version that rises
 * whenever the list changes. Registering and unregistering edit the record, and a send compares
 * versions after each callback to learn whether it may go on.
 */
#include "ui/kit/UIHelperMsg.h"

#include "foundation/Logx.h"

#include <algorithm>
#include <exception>

namespace KorvaneHelper {

UIMessageToken UIHelperMsg::regist(int32_t id, UIMessageCallback callback) {
    if (!callback) {
        if (Logx::isActive()) Logx::error("callback is null");
        return {};
    }
    std::shared_ptr<Record>& record = m_msgs[id];
    if (!record) record = std::make_shared<Record>();
    // Serials are shared by all ids and start at 1, which leaves 0 free to mark an empty token.
    const uint64_t serial = ++m_lastSerial;
    record->list.push_back({serial, std::make_shared<const UIMessageCallback>(std::move(callback))});
    ++record->version;
    return {id, serial};
}

void UIHelperMsg::unregist(const UIMessageToken& token) {
    auto it = m_msgs.find(token.id);
    if (it == m_msgs.end() || !token) return;
    std::vector<Entry>& list = it->second->list;
    auto entry = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.serial == token.serial; });
    if (entry == list.end()) return;
    // The record stays in the map even when its list becomes empty, so its version keeps counting
    // up.
    list.erase(entry);
    ++it->second->version;
}

bool UIHelperMsg::isRegistered(const UIMessageToken& token) const {
    auto it = m_msgs.find(token.id);
    if (it == m_msgs.end() || !token) return false;
    const std::vector<Entry>& list = it->second->list;
    return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.serial == token.serial; });
}

int32_t UIHelperMsg::count(int32_t id) const {
    auto it = m_msgs.find(id);
    return it == m_msgs.end() ? 0 : static_cast<int32_t>(it->second->list.size());
}

void UIHelperMsg::send(int32_t id, const Args* datas) {
    auto it = m_msgs.find(id);
    if (it == m_msgs.end()) return;
    // Held here, the record outlives a Dispose run by one of its callbacks.
    const std::shared_ptr<Record> record = it->second;
    const uint64_t version = record->version;
    for (size_t i = 0; i < record->list.size(); ++i) {
        // Held here, the callback outlives its own unregistration.
        const std::shared_ptr<const UIMessageCallback> callback = record->list[i].callback;
        // A failure is logged and goes no further, so the sender never sees the exception.
        try {
            (*callback)(datas);
        } catch (const std::exception& e) {
            if (Logx::isActive()) Logx::exception(e);
            return;
        } catch (...) {
            if (Logx::isActive()) Logx::error("UI message {0}: a callback failed", id);
            return;
        }
        // A nested send of the same id leaves the version alone, so the outer walk continues after
        // it.
        if (record->version != version) {
            if (Logx::isActive()) Logx::warn("UI message {0}: its callbacks changed during the send; the rest are skipped", id);
            return;
        }
    }
}

void UIHelperMsg::Dispose() {
    // A walk in progress still holds its record after the map is cleared. Only the raised version
    // tells it to stop; otherwise it would run the remaining callbacks.
    for (auto& [id, record] : m_msgs) ++record->version;
    m_msgs.clear();
}

}  // namespace KorvaneHelper
