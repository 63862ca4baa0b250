#pragma once
// A lighter state machine: each state is a set of optional callbacks instead of a case object.
//
//   StateFunction states;
//   states.addCase(1, StateFunctionCase([](const Args&) { ... }, [] { ... }, [] { ... }));
//   states.setCase(1);

#include "foundation/Args.h"

#include <cstdint>
#include <functional>
#include <map>

namespace KorvaneHelper {

class StateFunctionCase {
public:
    using ArgAction = std::function<void(const Args&)>;

    explicit StateFunctionCase(ArgAction begin = {}, std::function<void()> update = {}, std::function<void()> end = {})
        : m_begin(std::move(begin)), m_update(std::move(update)), m_end(std::move(end)) {}

    const ArgAction& begin() const { return m_begin; }
    const std::function<void()>& update() const { return m_update; }
    const std::function<void()>& end() const { return m_end; }

private:
    ArgAction m_begin;
    std::function<void()> m_update;
    std::function<void()> m_end;
};

class StateFunction {
public:
    StateFunction() = default;
    StateFunction(const StateFunction&) = delete;
    StateFunction& operator=(const StateFunction&) = delete;
    virtual ~StateFunction() = default;

    // Forgets the current type (cases and the current case stay).
    virtual void initialize();
    // Calls the current case's update callback, if any.
    virtual void update();

    // Registers a case; a type that is already registered is logged and left as it is.
    void addCase(int32_t type, StateFunctionCase stateFunctionCase);
    // Ends the current case, then begins the case of `type`; an unknown type is logged and
    // leaves no current case.
    void setCase(int32_t type, Args args = {});

protected:
    std::map<int32_t, StateFunctionCase> m_cases;
    StateFunctionCase* m_curCase = nullptr;
    int32_t m_curType = -1;
};

}  // namespace KorvaneHelper
