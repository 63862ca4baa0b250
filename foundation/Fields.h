#pragma once
// The field list of a record: its saved fields, by name, in declared order. JSON (and the
// readers of tables and settings) walk it, so a record names its fields once:
//
//   struct LocalCar : LocalRecord {
//       int64_t m_uuid = 0;
//       int32_t m_id = 0;
//       std::vector<LocalParts> m_parts;
//       KH_FIELDS_WITH_BASE(LocalCar, LocalRecord, m_uuid, m_id, m_parts)
//   };
//
// The base record's fields come first. A record without a base uses KH_FIELDS(Type, ...).

#include <tuple>
#include <type_traits>

namespace KorvaneHelper {

template <class Owner, class Member>
struct FieldRef {
    const char* name;
    Member Owner::*member;
};

template <class T>
concept HasFields = requires { T::fieldList(); };

// Calls f(name, field) for every field of obj, the base record's first.
template <class T, class F>
void forEachField(T& obj, F&& f) {
    using Plain = std::remove_const_t<T>;
    using Base = typename Plain::FieldsBase;
    if constexpr (!std::is_void_v<Base>) {
        using BaseRef = std::conditional_t<std::is_const_v<T>, const Base&, Base&>;
        forEachField(static_cast<BaseRef>(obj), f);
    }
    std::apply([&](const auto&... field) { (f(field.name, obj.*(field.member)), ...); }, Plain::fieldList());
}

}  // namespace KorvaneHelper

#define KH_FIELDS_PARENS ()
#define KH_FIELDS_EXPAND(...) KH_FIELDS_EXPAND4(KH_FIELDS_EXPAND4(KH_FIELDS_EXPAND4(KH_FIELDS_EXPAND4(__VA_ARGS__))))
#define KH_FIELDS_EXPAND4(...) KH_FIELDS_EXPAND3(KH_FIELDS_EXPAND3(KH_FIELDS_EXPAND3(KH_FIELDS_EXPAND3(__VA_ARGS__))))
#define KH_FIELDS_EXPAND3(...) KH_FIELDS_EXPAND2(KH_FIELDS_EXPAND2(KH_FIELDS_EXPAND2(KH_FIELDS_EXPAND2(__VA_ARGS__))))
#define KH_FIELDS_EXPAND2(...) KH_FIELDS_EXPAND1(KH_FIELDS_EXPAND1(KH_FIELDS_EXPAND1(KH_FIELDS_EXPAND1(__VA_ARGS__))))
#define KH_FIELDS_EXPAND1(...) __VA_ARGS__
#define KH_FIELDS_FOR_EACH(macro, ...) __VA_OPT__(KH_FIELDS_EXPAND(KH_FIELDS_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define KH_FIELDS_FOR_EACH_HELPER(macro, a1, ...) \
    macro(a1) __VA_OPT__(, KH_FIELDS_FOR_EACH_AGAIN KH_FIELDS_PARENS(macro, __VA_ARGS__))
#define KH_FIELDS_FOR_EACH_AGAIN() KH_FIELDS_FOR_EACH_HELPER
#define KH_FIELDS_ENTRY(m) ::KorvaneHelper::FieldRef<FieldsSelf, decltype(FieldsSelf::m)>{#m, &FieldsSelf::m}

// The saved fields of a record without a base record.
#define KH_FIELDS(Type, ...)                                                                    \
    using FieldsSelf = Type;                                                                    \
    using FieldsBase = void;                                                                    \
    static constexpr auto fieldList() { return std::make_tuple(KH_FIELDS_FOR_EACH(KH_FIELDS_ENTRY, __VA_ARGS__)); }

// The saved fields of a record after those of its base record.
#define KH_FIELDS_WITH_BASE(Type, Base, ...)                                                    \
    using FieldsSelf = Type;                                                                    \
    using FieldsBase = Base;                                                                    \
    static constexpr auto fieldList() { return std::make_tuple(KH_FIELDS_FOR_EACH(KH_FIELDS_ENTRY, __VA_ARGS__)); }
