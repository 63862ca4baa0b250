#pragma once
// Engine objects (scene objects and their components) and generation-checked handles to them.
//
// A Ref<T> remembers which object it names, not where it lives: once the object is destroyed
// the handle tests as absent, and going through it (-> or *) throws MissingReferenceError,
// which the frame loop catches and logs like any other exception.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class MissingReferenceError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // A number unique among all objects made in this run.
    int32_t instanceId() const { return m_instanceId; }

    uint32_t handleSlot() const { return m_slot; }
    uint32_t handleGeneration() const { return m_generation; }

    // The live object behind a slot and generation, or nullptr.
    static Object* resolve(uint32_t slot, uint32_t generation);

protected:
    Object();
    explicit Object(std::string name);

private:
    std::string m_name;
    int32_t m_instanceId;
    uint32_t m_slot;
    uint32_t m_generation;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            m_slot = object->handleSlot();
            m_generation = object->handleGeneration();
        }
    }
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Ref(const Ref<U>& other) : m_slot(other.slot()), m_generation(other.generation()) {}

    // The object, or nullptr once it has been destroyed.
    T* get() const {
        if (m_generation == 0) return nullptr;
        return static_cast<T*>(Object::resolve(m_slot, m_generation));
    }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset() { m_slot = 0; m_generation = 0; }
    uint32_t slot() const { return m_slot; }
    uint32_t generation() const { return m_generation; }

    // Two dead handles compare equal, as two empty ones do.
    friend bool operator==(const Ref& a, const Ref& b) {
        const T* pa = a.get();
        const T* pb = b.get();
        return pa == pb;
    }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* checked() const {
        T* p = get();
        if (!p) {
            throw MissingReferenceError(m_generation == 0 ? "the reference is empty"
                                                          : "the object of this reference has been destroyed");
        }
        return p;
    }

    uint32_t m_slot = 0;
    uint32_t m_generation = 0;
};

// A handle seen as a derived type: empty when the object is not a U.
template <class U, class T>
Ref<U> refCast(const Ref<T>& ref) {
    return Ref<U>(dynamic_cast<U*>(ref.get()));
}

}  // namespace engine
