/*
 * Keeps one message token per id and uses it to tell whether the bus still holds that
 * registration. registMessage stores the token, and unregistMessage hands each stored one back
 * before clearing the map.
 */
#include "ui/kit/UIComponent.h"

#include "foundation/Logx.h"
#include "ui/kit/UIHelper.h"

namespace KorvaneHelper {

void UIComponent::registMessage(int32_t messageId, Callback callback) {
    UIHelper* ui = UIHelper::getInstance<UIHelper>();
    if (!ui) return;
    auto it = m_callbacks.find(messageId);
    if (it != m_callbacks.end()) {
        if (ui->isRegisteredMessage(it->second)) {
            if (Logx::isActive()) Logx::error("Duplicated regist message id {0}", messageId);
            return;
        }
        // The bus was emptied (a scene change) since: this component registers anew.
        m_callbacks.erase(it);
    }
    UIMessageToken token = ui->registMessage(messageId, std::move(callback));
    // An empty token is not stored, so the id stays free and a later call can try again.
    if (token) m_callbacks.emplace(messageId, token);
}

void UIComponent::unregistMessage() {
    UIHelper* ui = UIHelper::getInstance<UIHelper>();
    // With no UI service the map is left as it is.
    if (!ui) return;
    for (const auto& [id, token] : m_callbacks) ui->unregistMessage(token);
    m_callbacks.clear();
}

void UIComponent::sendMessage(int32_t messageId) {
    if (UIHelper* ui = UIHelper::instance()) ui->sendMessage(messageId);
}

void UIComponent::sendMessage(int32_t messageId, const Args& datas) {
    if (UIHelper* ui = UIHelper::instance()) ui->sendMessage(messageId, datas);
}

}  // namespace KorvaneHelper
