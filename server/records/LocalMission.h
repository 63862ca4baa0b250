#pragma once
// One goal of the player: a mission of the mission table with its type, its kind and two
// value pairs (current, need). Entry 0 is the goal, entry 1 how many times it must be met
// (need 0: once is enough). Daily missions, achievements and race missions derive from it.
//
//   auto mission = LocalMission::create<LocalDailyMission>(id, need, repeat, eMission::Drift, eMissionKind::Daily);
//   mission->addCurrentValue(0, eMission::Drift, 120.0f);
//
// RaceRanking counts a finishing rank, where lower is better: its checks are reversed.
// Progress stays finite: a NaN or infinite value is logged and refused. A mission read with
// fewer than two entries is never clear and takes no progress on the entries it lacks.
// A daily mission that becomes clear reports itself once through the completion hook.

#include "server/framework/LocalItemsJson.h"

#include "data/MissionTable.h"

#include "foundation/Decimal.h"
#include "foundation/Fields.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum class eMissionKind : int32_t { Daily = 0, Achievement = 1, Race = 2 };

class LocalMission {
public:
    using SharedInLists = void;  // see KorvaneHelper::SharedRecord

    struct Value {
        float current = 0.0f;
        float need = 0.0f;
        KH_FIELDS(Value, current, need)
    };

    // Called with the mission id when a daily mission becomes clear; none by default (the
    // game's analytics installs it).
    using DailyMissionCompleteHook = std::function<void(int32_t missionId)>;
    static void setDailyMissionCompleteHook(DailyMissionCompleteHook hook);

    LocalMission() = default;
    virtual ~LocalMission() = default;

    // A T with the id, type and kind and the entries (0, value01) and (0, value02).
    template <class T>
    static std::shared_ptr<T> create(int32_t id, const KorvaneHelper::Decimal& value01,
                                     const KorvaneHelper::Decimal& value02, eMission type, eMissionKind kind) {
        static_assert(std::derived_from<T, LocalMission>, "missions derive from LocalMission");
        auto mission = std::make_shared<T>();
        mission->m_id = id;
        mission->m_type = type;
        mission->m_kind = kind;
        mission->m_values.push_back(Value{0.0f, value01.toFloat()});
        mission->m_values.push_back(Value{0.0f, value02.toFloat()});
        return mission;
    }

    int32_t id() const { return m_id; }
    eMission type() const { return m_type; }
    eMissionKind kind() const { return m_kind; }
    const std::vector<Value>& values() const { return m_values; }

    bool isReverseClearCheck() const { return m_type == eMission::RaceRanking; }
    // 0 for an entry the mission lacks.
    float getCurrentValue(int32_t valueIndex) const;
    float getNeedValue(int32_t valueIndex) const;
    // Logged and refused for an entry the mission lacks or a value that is not finite.
    void setNeedValue(int32_t valueIndex, float need);
    // Whether `value` meets the goal of entry 0.
    bool isClear0(float value) const;
    // Started but not met.
    bool isProgress() const;

    // Adds to (sets) the current of the entry when `type` is the mission's. A clear daily
    // mission or achievement never becomes unclear by it (the change is not made).
    virtual void addCurrentValue(int32_t valueIndex, eMission type, float value);
    virtual void setCurrentValue(int32_t valueIndex, eMission type, float value);
    virtual bool isReceivedReward() const { return false; }
    virtual bool isClear() const;

    KH_FIELDS(LocalMission, m_id, m_values, m_type, m_kind)

protected:
    // The current of the entry becomes `current`, with the checks and the event above.
    void changeCurrent(int32_t valueIndex, float current);
    bool hasValue(int32_t valueIndex) const {
        return valueIndex >= 0 && static_cast<size_t>(valueIndex) < m_values.size();
    }

    int32_t m_id = 0;
    std::vector<Value> m_values;
    eMission m_type = eMission::None;
    eMissionKind m_kind = eMissionKind::Daily;
};
