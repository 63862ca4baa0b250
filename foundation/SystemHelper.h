#pragma once
// Small utilities: splitting texts into lines and cells, shuffling and swapping, listing the
// values of an enumeration, random ids, and the device's links, mails and network state.
//
//   auto lines = SystemHelper::fsplit(text, {"\r\n", "\r", "\n"});   // one piece per line
//   auto cells = SystemHelper::fsplit(lines[0], '\t');
//   SystemHelper::shuffle(list);                                     // from engine::Random
//
// Opening links and mails belongs to the platform: the platform layer fills
// SystemHelper::platform() at start-up; until then those operations only log that no handler
// is set. Nothing here runs a shell.
//
// Enumerations are listed (forEachEnum, getEnumValues, getEnumStrings) once they name their
// values, at global scope, with
//   KH_ENUM_LIST(KorvaneHelper::eLanguage, Kr, En, ...)

#include "foundation/Logx.h"

#include "engine/core/Random.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KorvaneHelper {

// The values of an enumeration with their names; specialised by KH_ENUM_LIST.
template <class E>
struct EnumList;

template <class E>
concept ListedEnum = std::is_enum_v<E> && requires { EnumList<E>::items; };

class SystemHelper {
public:
    SystemHelper() = delete;

    // The device services behind links, mails and reachability; the platform layer sets them.
    struct Platform {
        // Opens a link with the device ("https://…", "market://details?id=…", "mailto:…").
        std::function<void(const std::string& url)> openUrl;
        // Opens the mail app on a new mail; `data` follows the body when it is not empty.
        std::function<void(const std::string& mailAddress, const std::string& subject, const std::string& body,
                           const std::string& data)>
            sendMail;
        // False only when the device reports no network at all; unset counts as reachable.
        std::function<bool()> isInternetReachable;
        // The app's product name and version text, for the mails' subjects and bodies.
        std::string productName;
        std::string version;
    };
    static Platform& platform();

    // ---- splitting ----
    // The pieces of `src` between the occurrences of `delim`: n delimiters give n + 1 pieces,
    // empty ones included ("a,,b," gives "a", "", "b", ""). An empty `src` is reported
    // ("src is null") and gives one empty piece.
    static std::vector<std::string> fsplit(std::string_view src, char delim);
    // The same at a text; an empty `delim` is reported ("delim is null") and gives `src` whole.
    static std::vector<std::string> fsplit(std::string_view src, std::string_view delim);
    // The same at any of several texts: at each place the delimiter that starts nearest wins,
    // and of those starting at the same place the first in the list ("\r\n" before "\r").
    // Empty delimiters are skipped; an empty list is reported ("delims is null") and gives
    // `src` whole. One pass over the text, whatever the number of pieces.
    static std::vector<std::string> fsplit(std::string_view src, std::span<const std::string> delims);
    static std::vector<std::string> fsplit(std::string_view src, std::span<const std::string_view> delims);
    static std::vector<std::string> fsplit(std::string_view src, std::initializer_list<std::string_view> delims) {
        return fsplit(src, std::span<const std::string_view>(delims.begin(), delims.size()));
    }

    // ---- lists ----
    // For each position i, first to last, exchanges item i with the item at a position drawn
    // over the whole list [0, n) (which may be i itself): n draws of engine::Random per call.
    template <class T>
    static void shuffle(std::span<T> items) {
        const auto n = static_cast<int32_t>(items.size());
        for (int32_t i = 0; i < n; ++i) {
            const int32_t j = engine::Random::range(0, n);
            if (j != i) std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
        }
    }
    template <class T>
    static void shuffle(std::vector<T>& list) {
        shuffle(std::span<T>(list));
    }
    template <class T, size_t N>
    static void shuffle(std::array<T, N>& items) {
        shuffle(std::span<T>(items));
    }

    template <class T>
    static void swap(T& a, T& b) {
        using std::swap;
        swap(a, b);
    }

    // Whether the list holds an item equal to `value`; an empty list warns "list is null or
    // empty" and gives false.
    template <class T, class V>
    static bool exist(const std::vector<T>& list, const V& value) {
        if (list.empty()) {
            Logx::warn("list is null or empty");
            return false;
        }
        return std::find(list.begin(), list.end(), value) != list.end();
    }

    // "1, 2, 3"; the empty list gives the empty text.
    static std::string listToString(const std::vector<int32_t>& list);

    // ---- enumerations ----
    // Calls `callback` with every value of E in ascending order; asserts "callback is null".
    template <ListedEnum E>
    static void forEachEnum(const std::function<void(E)>& callback) {
        if (!callback) {
            Logx::assert_(false, "callback is null");
            return;
        }
        for (E value : getEnumValues<E>()) callback(value);
    }
    // Every value of E, ascending.
    template <ListedEnum E>
    static std::vector<E> getEnumValues() {
        std::vector<E> values;
        for (const auto& item : sortedItems<E>()) values.push_back(item.first);
        return values;
    }
    // The names of those values, in the same order.
    template <ListedEnum E>
    static std::vector<std::string> getEnumStrings() {
        std::vector<std::string> names;
        for (const auto& item : sortedItems<E>()) names.emplace_back(item.second);
        return names;
    }
    // The name of one value; its number when E does not list it.
    template <ListedEnum E>
    static std::string getEnumName(E value) {
        for (const auto& item : EnumList<E>::items) {
            if (item.first == value) return std::string(item.second);
        }
        return std::to_string(static_cast<std::underlying_type_t<E>>(value));
    }

    // ---- ids ----
    // A new random (version 4) 128-bit id: 32 lower-case hexadecimal digits in groups of 8, 4,
    // 4, 4 and 12 joined by "-". Drawn from the operating system's random source, never from the
    // seeded game generator, so ids stay unique across runs.
    static std::string getNewUuid();
    // The first clamp(length, 4, 12) characters of 12 distinct characters drawn at random from
    // "A"-"Z", "a"-"z" and "0"-"9" (upper-cased when `isUpper`).
    static std::string getNewUuid2(int32_t length, bool isUpper = false);

    // ---- device ----
    static bool isInternetReachable();
    static void openUrl(const std::string& url);
    // openUrl(marketUrl(packageName)).
    static void openMarket(const std::string& packageName);
    // "market://details?id=" + the package name, percent-escaped (only letters, digits and
    // "-._~" stay as they are).
    static std::string marketUrl(std::string_view packageName);
    // A mail to `mailAddress`, subject "<product name>(<version>) exception", the body, then
    // `data` when given.
    static void sendExceptionMail(const std::string& body, const std::string& mailAddress,
                                  const std::string& data = {});
    // A mail to `mailAddress` with an empty subject and the body "<product name>(<version>)\n\n".
    static void sendHelpMail(const std::string& mailAddress);

private:
    template <class E>
    static auto sortedItems() {
        auto items = EnumList<E>::items;
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            return static_cast<std::underlying_type_t<E>>(a.first) < static_cast<std::underlying_type_t<E>>(b.first);
        });
        return items;
    }
};

}  // namespace KorvaneHelper

#define KH_ENUM_LIST_PARENS ()
#define KH_ENUM_LIST_EXPAND(...) KH_ENUM_LIST_EXPAND3(KH_ENUM_LIST_EXPAND3(KH_ENUM_LIST_EXPAND3(KH_ENUM_LIST_EXPAND3(__VA_ARGS__))))
#define KH_ENUM_LIST_EXPAND3(...) KH_ENUM_LIST_EXPAND2(KH_ENUM_LIST_EXPAND2(KH_ENUM_LIST_EXPAND2(KH_ENUM_LIST_EXPAND2(__VA_ARGS__))))
#define KH_ENUM_LIST_EXPAND2(...) KH_ENUM_LIST_EXPAND1(KH_ENUM_LIST_EXPAND1(KH_ENUM_LIST_EXPAND1(KH_ENUM_LIST_EXPAND1(__VA_ARGS__))))
#define KH_ENUM_LIST_EXPAND1(...) KH_ENUM_LIST_EXPAND0(KH_ENUM_LIST_EXPAND0(KH_ENUM_LIST_EXPAND0(KH_ENUM_LIST_EXPAND0(__VA_ARGS__))))
#define KH_ENUM_LIST_EXPAND0(...) __VA_ARGS__
#define KH_ENUM_LIST_FOR_EACH(Type, ...) __VA_OPT__(KH_ENUM_LIST_EXPAND(KH_ENUM_LIST_HELPER(Type, __VA_ARGS__)))
#define KH_ENUM_LIST_HELPER(Type, a1, ...) \
    std::pair<Type, std::string_view>{Type::a1, #a1} __VA_OPT__(, KH_ENUM_LIST_AGAIN KH_ENUM_LIST_PARENS(Type, __VA_ARGS__))
#define KH_ENUM_LIST_AGAIN() KH_ENUM_LIST_HELPER

// Names the values of an enumeration for SystemHelper's enumeration listing. Use at global
// scope, with the enumeration's full name; every value once, in any order (up to 256 values).
#define KH_ENUM_LIST(Type, ...)                                                      \
    template <>                                                                      \
    struct KorvaneHelper::EnumList<Type> {                                           \
        static constexpr std::array items{KH_ENUM_LIST_FOR_EACH(Type, __VA_ARGS__)}; \
    }
