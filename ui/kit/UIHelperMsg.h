#pragma once
// The UI message bus: components register callbacks for integer message ids; a send runs every
// callback of its id at once, in registration order, with the message's data list (nullptr for
// a message sent without one). The game's ids are eUIMessage.
//
//   UIMessageToken t = bus.regist(3, [](const Args* datas) { auto car = argAt<LocalCar>(*datas, 0); });
//   bus.send(3, &datas);
//   bus.unregist(t);
//
// A callback that changes the list of the id being sent (registers or unregisters one of it),
// or throws, ends that dispatch there, with a log; the next send runs the changed list. Each
// id's list carries a version, and a walk holds its list alive, so a callback may even empty
// the whole bus (a scene change) without the walk touching a changed or freed list. Sends may
// nest: an inner send is dispatched completely before the outer one goes on.

#include "foundation/Args.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KorvaneHelper {

using UIMessageCallback = std::function<void(const Args* datas)>;

// Names one registration; a std::function has no equality, so unregistering goes by token.
struct UIMessageToken {
    int32_t id = 0;
    uint64_t serial = 0;
    explicit operator bool() const { return serial != 0; }
};

// The item forms of a send, for a class that offers sendMessage(id) and sendMessage(id, list):
// 1 to 4 items are packed into a list in order (an item may be none), enumeration ids become
// their numbers. The class brings these in with a using-declaration.
template <class Self>
class UIMessageSends {
public:
    template <class... T>
        requires(sizeof...(T) >= 1 && sizeof...(T) <= 4 && !(sizeof...(T) == 1 && (std::is_same_v<std::decay_t<T>, Args> && ...)))
    void sendMessage(int32_t messageId, T&&... items) {
        static_cast<Self&>(*this).sendMessage(messageId, Args{std::any(std::forward<T>(items))...});
    }
    template <class E, class... T>
        requires std::is_enum_v<E>
    void sendMessage(E messageId, T&&... items) {
        static_cast<Self&>(*this).sendMessage(static_cast<int32_t>(messageId), std::forward<T>(items)...);
    }
};

class UIHelperMsg {
public:
    // Appends the callback to the id's list (the same callback may stand in it twice). An empty
    // callback is refused with "callback is null" and an empty token.
    UIMessageToken regist(int32_t id, UIMessageCallback callback);
    // Removes that registration; nothing when it is gone.
    void unregist(const UIMessageToken& token);
    bool isRegistered(const UIMessageToken& token) const;
    // Callbacks registered for the id.
    int32_t count(int32_t id) const;
    // Runs the id's callbacks in order with `datas`; nothing when nobody listens.
    void send(int32_t id, const Args* datas);
    // Removes every registration.
    void Dispose();

private:
    struct Entry {
        uint64_t serial;
        std::shared_ptr<const UIMessageCallback> callback;
    };
    struct Record {
        std::vector<Entry> list;
        uint64_t version = 0;
    };

    std::unordered_map<int32_t, std::shared_ptr<Record>> m_msgs;
    uint64_t m_lastSerial = 0;
};

}  // namespace KorvaneHelper
