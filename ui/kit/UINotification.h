#pragma once
// The kit's badges, generic over an enumeration T of notification kinds:
//
//   UINotification<T>           a component on a badge's object: its kinds, the icon it shows
//                               or hides, and the arguments of its last refresh;
//   UINotificationContainer<T>  the live badges of one kind, by object instance id;
//   UINotificationHelper<T>     the scene-object service that groups badges by kind, so that
//                               code which changed data can refresh every visible badge of it.
//
//   class UIShopBadge : public UINotification<eBadge> { void refresh(const Args& args) override; };
//   UIBadgeHelper::getInstance()->refresh(eBadge::Shop, {});
//
// A badge registers on its start (and refreshes with no arguments), refreshes with its last
// arguments whenever its object is enabled again, and unregisters when destroyed. A refresh by
// kind skips hidden badges and works on a snapshot of the container, so a badge destroyed or
// added by another's refresh is neither touched nor refreshed twice.

#include "foundation/Args.h"
#include "foundation/Logx.h"
#include "foundation/MonoSingleton.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <deque>
#include <map>
#include <type_traits>
#include <vector>

namespace KorvaneHelper {

template <class T>
class UINotificationHelper;

template <class T>
class UINotification : public engine::Component {
    static_assert(std::is_enum_v<T>, "notification kinds are an enumeration");

public:
    std::vector<T> m_types;
    engine::Ref<engine::GameObject> m_icon;
    Args m_args;

    // Stores the arguments; the game's badges override it and store them the same way first.
    virtual void refresh(const Args& args) { m_args = args; }
    void setActive(bool isActive) {
        if (engine::GameObject* icon = m_icon.get()) icon->setActive(isActive);
    }
    bool isActive() const {
        const engine::GameObject* icon = m_icon.get();
        return icon && icon->activeSelf();
    }
    const std::vector<T>& e_types() const { return m_types; }
    const Args& args() const { return m_args; }

protected:
    void start() override {
        if (UINotificationHelper<T>* helper = UINotificationHelper<T>::current()) {
            helper->add(this);
            refresh(Args{});
        }
    }
    void onEnable() override {
        UINotificationHelper<T>* helper = UINotificationHelper<T>::current();
        if (helper && helper->isExist(this)) refresh(m_args);
    }
    void onDestroy() override {
        if (UINotificationHelper<T>* helper = UINotificationHelper<T>::current()) helper->remove(this);
    }
};

template <class T>
class UINotificationContainer {
public:
    using Badge = UINotification<T>;

    std::map<int32_t, engine::Ref<Badge>> m_notifications;

    void add(Badge* badge) {
        if (badge) m_notifications.try_emplace(badge->instanceId(), badge);
    }
    void remove(Badge* badge) {
        if (badge) m_notifications.erase(badge->instanceId());
    }
    bool isExist(const Badge* badge) const { return badge && m_notifications.count(badge->instanceId()) != 0; }
    const std::map<int32_t, engine::Ref<Badge>>& getEnumerator() const { return m_notifications; }
    void setActive(bool isActive) {
        for (auto& [id, ref] : m_notifications) {
            if (Badge* badge = ref.get()) badge->setActive(isActive);
        }
    }
    // The live badges now, into `out` (cleared first; its storage is kept).
    void snapshot(std::vector<engine::Ref<Badge>>& out) const {
        out.clear();
        for (const auto& [id, ref] : m_notifications) out.push_back(ref);
    }
};

// The registry, a scene singleton per enumeration: `class UIBadgeHelper : public
// UINotificationHelper<eBadge>` registers as the MonoSingleton of UINotificationHelper<eBadge>.
template <class T>
class UINotificationHelper : public MonoSingleton<UINotificationHelper<T>> {
    using Base = MonoSingleton<UINotificationHelper<T>>;

public:
    using Badge = UINotification<T>;
    using Container = UINotificationContainer<T>;

    std::map<T, Container> m_containers;

    // The registered helper; none (silently) when there is none.
    static UINotificationHelper* current() { return Base::isNullInstance() ? nullptr : Base::template getInstance<UINotificationHelper>(); }

    void add(Badge* badge) {
        if (Logx::isActive()) Logx::assert_(badge != nullptr, "noti is null");
        if (!badge) return;
        for (T type : badge->e_types()) m_containers[type].add(badge);
    }
    void remove(Badge* badge) {
        if (Logx::isActive()) Logx::assert_(badge != nullptr, "noti is null");
        if (!badge) return;
        for (T type : badge->e_types()) {
            auto it = m_containers.find(type);
            if (it != m_containers.end()) it->second.remove(badge);
        }
    }
    bool isExist(const Badge* badge) const {
        if (!badge) return false;
        for (T type : badge->e_types()) {
            auto it = m_containers.find(type);
            if (it != m_containers.end()) return it->second.isExist(badge);
        }
        return false;
    }
    // Every active badge of the type once, on a snapshot; nothing for a type without badges.
    void refresh(T type, const Args& args) {
        auto it = m_containers.find(type);
        if (it == m_containers.end()) return;
        // A refresh may refresh by type again (a badge's answer changing data); each level
        // keeps its own snapshot.
        std::vector<engine::Ref<Badge>>& batch = batchAt(m_depth);
        it->second.snapshot(batch);
        ++m_depth;
        for (size_t i = 0; i < batch.size(); ++i) {
            Badge* badge = batch[i].get();
            if (!badge || !badge->gameObject()->activeInHierarchy()) continue;
            badge->refresh(args);
        }
        --m_depth;
    }
    void setActive(T type, bool isActive) {
        if (Logx::isActive()) {
            Logx::trace("nnnnnnnnnnnnnnnnnnnnnnn> setActive Notification {0} {1}", static_cast<int32_t>(type), isActive);
        }
        m_containers[type].setActive(isActive);
    }
    std::vector<Badge*> getEnumerator(T type) const {
        std::vector<Badge*> badges;
        auto it = m_containers.find(type);
        if (it == m_containers.end()) return badges;
        for (const auto& [id, ref] : it->second.getEnumerator()) {
            if (Badge* badge = ref.get()) badges.push_back(badge);
        }
        return badges;
    }
    void Dispose() { m_containers.clear(); }

private:
    std::vector<engine::Ref<Badge>>& batchAt(size_t depth) {
        while (m_batches.size() <= depth) m_batches.emplace_back();
        return m_batches[depth];
    }
    std::deque<std::vector<engine::Ref<Badge>>> m_batches;  // stable under nested refreshes
    size_t m_depth = 0;
};

}  // namespace KorvaneHelper
