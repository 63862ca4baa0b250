#pragma once
// A UI script that listens to the UI message bus. It registers at most one callback per id and
// unregisters all of them when its object is destroyed.
//
//   void UILobbyCarInfo::awake() {
//       registMessage(eUIMessage::SelectLobbyCar, [this](const Args* datas) { ... });
//   }
//   sendMessage(eUIMessage::RefreshRank, car);

#include "foundation/Args.h"
#include "foundation/Disposable.h"
#include "ui/kit/UIHelperMsg.h"

#include <any>
#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>

namespace KorvaneHelper {

class UIComponent : public Disposable, public UIMessageSends<UIComponent> {
public:
    using UIMessageSends<UIComponent>::sendMessage;
    using Disposable::Dispose;
    using Callback = UIMessageCallback;

    // Registers a listener; ignored while there is no UI service. A second live registration
    // of one id is refused with the error "Duplicated regist message id {0}" and the first kept.
    void registMessage(int32_t messageId, Callback callback);
    template <class E>
        requires std::is_enum_v<E>
    void registMessage(E messageId, Callback callback) {
        registMessage(static_cast<int32_t>(messageId), std::move(callback));
    }
    // Removes every registration of this component from the bus.
    void unregistMessage();

    // Forward to the UI service's sendMessage.
    void sendMessage(int32_t messageId);
    void sendMessage(int32_t messageId, const Args& datas);

protected:
    void onDestroy() override { unregistMessage(); }

    std::map<int32_t, UIMessageToken> m_callbacks;
};

}  // namespace KorvaneHelper
