#pragma once
// The request and answer records of the on-device server. Requests (C2S_…) and answers
// (S2C_…) derive from C2S and S2C and travel as std::shared_ptr. Each record names its saved
// fields once with KH_PACKET, which also gives the record's type name and JSON to the tracing
// of the server:
//
//   struct C2S_GetCar : KorvaneHelper::C2S {
//       std::string m_carUuid;
//       C2S_GetCar() { m_pid = 15; }
//       KH_PACKET(C2S_GetCar, KorvaneHelper::C2S, m_carUuid)
//   };
//   struct S2C_GetCar : KorvaneHelper::S2C {
//       int32_t m_level = 0;
//       KH_PACKET(S2C_GetCar, KorvaneHelper::S2C, m_level)
//   };
//
//   return callback(S2C::createError<S2C_GetCar>(eProtocolError::FailedFindCar));

#include "foundation/Args.h"
#include "foundation/Fields.h"
#include "foundation/JsonHelper.h"
#include "foundation/TypeName.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace KorvaneHelper {

// Empty base of every request and answer record.
class LocalPacket {
public:
    virtual ~LocalPacket() = default;

    // The record's type name ("C2S_GetCar") and its unindented JSON, for the traces.
    virtual std::string packetTypeName() const { return typeName(typeid(*this)); }
    virtual std::string packetJson() const { return "{}"; }
};

// The type name and JSON of a packet record, beside its field list.
#define KH_PACKET(Type, Base, ...)                                                                     \
    KH_FIELDS_WITH_BASE(Type, Base __VA_OPT__(, ) __VA_ARGS__)                                          \
    std::string packetTypeName() const override { return ::KorvaneHelper::typeName<Type>(); }         \
    std::string packetJson() const override { return ::KorvaneHelper::JsonHelper::toJson(*this); }

// Base of every request record: the protocol id, set by the derived record's constructor.
class C2S : public LocalPacket {
public:
    int32_t pid() const { return m_pid; }

    KH_FIELDS(C2S, m_pid)
    std::string packetTypeName() const override { return typeName(typeid(*this)); }
    std::string packetJson() const override { return JsonHelper::toJson(*this); }

protected:
    int32_t m_pid = 0;
};

// Base of every answer record: an error code (0 is success) and the arguments of its text.
class S2C : public LocalPacket {
public:
    int32_t m_error = 0;
    // Arguments of the error text; not part of the JSON.
    Args m_errorArgs;

    int32_t error() const { return m_error; }
    const Args& errorArgs() const { return m_errorArgs; }
    bool isSuccess() const { return m_error == 0; }

    // A new answer of type T with its own fields at their defaults and the error set.
    template <class T, class E>
        requires std::is_base_of_v<S2C, T> && (std::is_enum_v<E> || std::is_integral_v<E>)
    static std::shared_ptr<T> createError(E error, Args args = {}) {
        auto answer = std::make_shared<T>();
        answer->m_error = static_cast<int32_t>(error);
        answer->m_errorArgs = std::move(args);
        return answer;
    }

    KH_FIELDS(S2C, m_error)
    std::string packetTypeName() const override { return typeName(typeid(*this)); }
    std::string packetJson() const override { return JsonHelper::toJson(*this); }
};

}  // namespace KorvaneHelper
