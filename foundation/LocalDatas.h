#pragma once
// A bundle of named preference entries, each entry a name and a JSON text, carried as one
// JSON (optionally enciphered) text and written into the engine's preference store:
//
//   LocalDatas bundle;
//   bundle.add("Option", option);                         // the record's pretty JSON
//   const std::string text = LocalDatas::toJson(bundle, crypto);
//   LocalDatas::fromJson(text, crypto);                   // writes every entry into the store
//
// The JSON of a bundle is {"datas":[{"name":…,"data":…},…]}.

#include "foundation/Crypto.h"
#include "foundation/Fields.h"
#include "foundation/JsonHelper.h"

#include <string>
#include <string_view>
#include <vector>

namespace KorvaneHelper {

struct LocalData {
    std::string name;
    std::string data;

    bool operator==(const LocalData&) const = default;

    KH_FIELDS(LocalData, name, data)
};

struct LocalDatas {
    std::vector<LocalData> datas;

    // Appends the entry (name, the pretty-printed JSON of obj).
    template <class T>
    void add(std::string name, const T& obj) {
        datas.push_back({std::move(name), JsonHelper::toJson(obj, true)});
    }

    // Writes every entry, in order, into the preference store as a text under its name. The
    // store is not saved here: that is its owner's next save.
    void save() const;

    // The compact JSON of the bundle, enciphered with AES::Encode when `crypto` is not empty.
    static std::string toJson(const LocalDatas& localDatas, const Crypto& crypto);
    // Reads a bundle from `text` (deciphered with AES::Decode first when `crypto` is not empty)
    // and saves its entries with save(). A text that does not read as a bundle writes nothing
    // (JsonHelper reports a malformed one).
    static void fromJson(std::string_view text, const Crypto& crypto);

    KH_FIELDS(LocalDatas, datas)
};

// The contract of an owner of such a bundle.
class ILocalData {
public:
    virtual ~ILocalData() = default;

    virtual void setLocalDatas(const std::string& text, const Crypto& crypto) = 0;
    virtual std::string getLocalDatas(const Crypto& crypto) = 0;
    virtual void clearLocalDatas() = 0;
};

}  // namespace KorvaneHelper
