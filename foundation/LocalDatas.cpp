/*
 * Packs a bundle of named texts into one string, and unpacks such a string into the preference
 * store.
 */
#include "foundation/LocalDatas.h"

#include "foundation/AES.h"

#include "engine/storage/PreferenceStore.h"

namespace KorvaneHelper {

void LocalDatas::save() const {
    engine::PreferenceStore& store = engine::PreferenceStore::shared();
    for (const LocalData& entry : datas) store.setString(entry.name, entry.data);
}

std::string LocalDatas::toJson(const LocalDatas& localDatas, const Crypto& crypto) {
    std::string json = JsonHelper::toJson(localDatas, false);
    if (crypto.isEmpty()) return json;
    return AES::Encode(json, crypto, true);
}

void LocalDatas::fromJson(std::string_view text, const Crypto& crypto) {
    std::optional<LocalDatas> bundle;
    if (crypto.isEmpty()) {
        bundle = JsonHelper::fromJson<LocalDatas>(text);
    } else {
        // The key and the last argument must match those toJson() encoded with, or the text does
        // not come back as its JSON.
        bundle = JsonHelper::fromJson<LocalDatas>(AES::Decode(text, crypto, true));
    }
    if (bundle) bundle->save();
}

}  // namespace KorvaneHelper
