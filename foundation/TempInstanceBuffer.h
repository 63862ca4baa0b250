#pragma once
// A small named register of temporary scene objects, carried by the resource service for its
// callers:
//
//   auto& buffer = ResourceHelper::instance()->tempInstanceBuffer();
//   buffer.add("RaceResultCar", car);
//   buffer.active("RaceResultCar", false);
//   buffer.destroy("RaceResultCar");
//
// Objects are held by handle: one destroyed elsewhere stays registered, and find / get give
// none for it.

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace KorvaneHelper {

class TempInstanceBuffer {
public:
    // Registers the object under the key; a key already taken keeps its first object (warned).
    void add(std::string_view key, engine::GameObject* obj);
    bool exist(std::string_view key) const;
    // The registered object, or none (also when it has been destroyed).
    engine::GameObject* find(std::string_view key) const;
    // The registered object's first T; an unknown key is warned about and gives none.
    template <class T>
    T* get(std::string_view key) const {
        engine::GameObject* go = findForGet(key);
        return go ? go->getComponent<T>() : nullptr;
    }
    // Shows or hides the registered object when there is one.
    void active(std::string_view key, bool isActive);
    // Unregisters the object and destroys it (at the end of the frame). A key without a live
    // object is warned about and, when registered, stays so.
    void destroy(std::string_view key);

private:
    engine::GameObject* findForGet(std::string_view key) const;

    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> m_buffers;
};

}  // namespace KorvaneHelper
