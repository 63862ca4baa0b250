#pragma once
// A listener list of the kit's widgets (click events, toggles, tab changes), bound by the
// templates and by screens. A listener may add or remove listeners, itself included, while
// the list is being called: one added during a call waits for the next call, one removed
// before its turn is skipped, and the one running stays alive until it returns.
//
//   UIEvent<int32_t, bool> clicked;
//   const int32_t id = clicked.addListener([](int32_t tab, bool isFirst) { ... });
//   clicked.invoke(2, false);
//   clicked.removeListener(id);

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace KorvaneHelper {

template <class... A>
class UIEvent {
public:
    using Listener = std::function<void(A...)>;

    // Returns an id for removeListener; an empty function is refused with id 0.
    int32_t addListener(Listener listener) {
        if (!listener) return 0;
        m_entries.push_back({m_nextId, std::make_shared<Listener>(std::move(listener))});
        return m_nextId++;
    }
    void removeListener(int32_t id) {
        for (Entry& e : m_entries)
            if (e.id == id) e.fn.reset();
        compact();
    }
    void removeAllListeners() {
        for (Entry& e : m_entries) e.fn.reset();
        compact();
    }
    int32_t listenerCount() const {
        int32_t n = 0;
        for (const Entry& e : m_entries) n += e.fn ? 1 : 0;
        return n;
    }

    // Calls the listeners in the order added.
    void invoke(A... args) {
        ++m_depth;
        const size_t count = m_entries.size();
        for (size_t i = 0; i < count && i < m_entries.size(); ++i) {
            if (!m_entries[i].fn) continue;
            const std::shared_ptr<Listener> keep = m_entries[i].fn;
            (*keep)(args...);
        }
        --m_depth;
        compact();
    }

private:
    struct Entry {
        int32_t id;
        std::shared_ptr<Listener> fn;
    };
    // Drops removed entries once no call walks the list.
    void compact() {
        if (m_depth == 0) std::erase_if(m_entries, [](const Entry& e) { return !e.fn; });
    }

    std::vector<Entry> m_entries;
    int32_t m_nextId = 1;
    int32_t m_depth = 0;
};

}  // namespace KorvaneHelper
