/*
 * Gives each object a slot in a process-wide table when constructed and frees it when destroyed,
 * so that a slot and generation pair can be checked for a live object. Freed slots are reused,
 * last freed first.
 */
#include "engine/core/Object.h"

#include <vector>

namespace engine {

namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};

struct ObjectTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    int32_t nextInstanceId = 1;
};

ObjectTable& table() {
    static ObjectTable t;
    return t;
}

}  // namespace

Object::Object() : Object(std::string()) {}

Object::Object(std::string name) : m_name(std::move(name)) {
    ObjectTable& t = table();
    m_instanceId = t.nextInstanceId++;
    if (!t.freeSlots.empty()) {
        m_slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        m_slot = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    // Taken only after the push_back above, which may move the slots.
    Slot& s = t.slots[m_slot];
    // Generation 0 is reserved for empty handles.
    if (++s.generation == 0) s.generation = 1;
    s.object = this;
    m_generation = s.generation;
}

Object::~Object() {
    ObjectTable& t = table();
    Slot& s = t.slots[m_slot];
    s.object = nullptr;
    // A new slot's first object has generation 1; its destruction makes that 2 and the next
    // occupant gets 3, so a handle holding 1 matches neither.
    if (++s.generation == 0) s.generation = 1;
    t.freeSlots.push_back(m_slot);
}

Object* Object::resolve(uint32_t slot, uint32_t generation) {
    const ObjectTable& t = table();
    if (slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

}  // namespace engine
