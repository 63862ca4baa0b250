#pragma once
// The saved, ordered list of missions of one kind, with lookups by id and type, progress by
// type (only the first mission of a type gets it), clear counts and the display order.
//
//   missions.addCurrentValue(0, eMission::Drift, 120.0f);
//   for (const auto& mission : missions.getEnumerator()) { ... }   // display order
//
// Saved as an object with the one key m_missions (the array of missions); a null entry in that
// array does not read (see SharedRecord).

#include "server/records/LocalMission.h"

#include "server/framework/LocalItems.h"

#include "foundation/Fields.h"
#include "foundation/IdValue.h"
#include "foundation/JsonHelper.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class LocalMissions {
    static_assert(std::derived_from<T, LocalMission>, "missions derive from LocalMission");

public:
    using Mission = std::shared_ptr<T>;
    using List = std::vector<Mission>;

    LocalMissions() = default;
    explicit LocalMissions(List missions) : m_missions(std::move(missions)) {}

    int32_t count() const { return static_cast<int32_t>(m_missions.size()); }
    void clear() { m_missions.clear(); }
    const List& missions() const { return m_missions; }

    // A new mission of the entry's id and values, appended.
    Mission add(const KorvaneHelper::IdValueD2& idValue2, eMission type, eMissionKind kind) {
        Mission mission = LocalMission::create<T>(idValue2.id, idValue2.value01, idValue2.value02, type, kind);
        m_missions.push_back(mission);
        return mission;
    }
    // None outside the list.
    Mission get(int32_t index) const {
        if (index < 0 || index >= count()) return nullptr;
        return m_missions[static_cast<size_t>(index)];
    }
    Mission find(int32_t missionId) const {
        return findIf([&](const T& mission) { return mission.id() == missionId; });
    }
    Mission find(eMission type) const {
        return findIf([&](const T& mission) { return mission.type() == type; });
    }
    bool isExist(int32_t missionId) const { return find(missionId) != nullptr; }
    bool isAllClear() const {
        return std::all_of(m_missions.begin(), m_missions.end(), [](const Mission& m) { return m->isClear(); });
    }
    int32_t getClearCount() const {
        return static_cast<int32_t>(
            std::count_if(m_missions.begin(), m_missions.end(), [](const Mission& m) { return m->isClear(); }));
    }
    void addCurrentValue(int32_t valueIndex, eMission type, float value) {
        if (Mission mission = find(type)) mission->addCurrentValue(valueIndex, type, value);
    }
    void setCurrentValue(int32_t valueIndex, eMission type, float value) {
        if (Mission mission = find(type)) mission->setCurrentValue(valueIndex, type, value);
    }

    // The display order: reward not received first, then clear, then in progress; list order
    // among equals.
    List getEnumerator() const {
        List ordered = m_missions;
        std::stable_sort(ordered.begin(), ordered.end(), [](const Mission& a, const Mission& b) {
            if (a->isReceivedReward() != b->isReceivedReward()) return !a->isReceivedReward();
            if (a->isClear() != b->isClear()) return a->isClear();
            return a->isProgress() && !b->isProgress();
        });
        return ordered;
    }

    KH_FIELDS(LocalMissions, m_missions)

private:
    template <class F>
    Mission findIf(F&& predicate) const {
        for (const Mission& mission : m_missions) {
            if (predicate(*mission)) return mission;
        }
        return nullptr;
    }

    List m_missions;
};
