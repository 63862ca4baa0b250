#pragma once
// The saved form of a list of shared player records (inventories, garages, missions, chapters,
// stages, cool times): the array of the records, where a null entry does not read. A record
// type joins by naming SharedInLists:
//
//   class LocalChapter {
//   public:
//       using SharedInLists = void;
//       ...
//   };
//
// Every such record includes this header, so each list of it is read the same way everywhere.

#include "foundation/JsonHelper.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace KorvaneHelper {

// A record that lists hold by shared pointer and never as none: it names SharedInLists.
// Reading such a list refuses a null entry (logged with its place), so a list read from a
// save never holds none.
template <class T>
concept SharedRecord = requires { typename T::SharedInLists; };

template <class T, class Allocator>
    requires SharedRecord<T>
struct JsonCodec<std::vector<std::shared_ptr<T>, Allocator>> {
    using List = std::vector<std::shared_ptr<T>, Allocator>;
    static void write(Json& out, const List& list) {
        out = Json::array();
        auto& array = out.get_ref<Json::array_t&>();
        array.reserve(list.size());
        for (const auto& item : list) {
            array.emplace_back();
            JsonHelper::write(array.back(), item);
        }
    }
    static void write(JsonWriter& out, const List& list) {
        out.beginArray();
        for (const auto& item : list) JsonHelper::write(out, item);
        out.endArray();
    }
    static bool read(const Json& in, List& list) {
        if (!in.is_array()) return JsonHelper::mismatch(in, "an array");
        List result;
        result.reserve(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            std::shared_ptr<T> item;
            if (!JsonHelper::readElement(in, i, item)) return false;
            if (!item) {
                T placeholder{};
                return JsonHelper::readElement(in, i, placeholder);  // fails, naming the place
            }
            result.push_back(std::move(item));
        }
        list = std::move(result);
        return true;
    }
};

}  // namespace KorvaneHelper
