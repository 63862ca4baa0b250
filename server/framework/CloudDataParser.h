#pragma once
// The cloud-save blob: {"version": …, "db": …, "prefs": …}, unindented JSON carried as UTF-8
// bytes; "db" is the server's database part and "prefs" the preference part, each enciphered
// with the database key pair (plain when it is empty). Made for each use.
//
// A restore reads and checks the whole blob first (every database node into its type, and the
// preference part); anything that does not read writes nothing and changes nothing. Then both
// parts go to the preference store in one transaction, and the databases reload after the
// commit. A failed commit leaves the store as it was. Screens hold the dropped records; the
// caller reloads the scene.

#include "server/framework/LocalServer.h"

#include "foundation/Crypto.h"
#include "foundation/Fields.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KorvaneHelper {

class CloudDataParser {
public:
    struct Data {
        std::string version;
        std::string db;
        std::string prefs;

        KH_FIELDS(Data, version, db, prefs)
    };

    // The preference part: how it is packed, and how a text is read into the writes that
    // restore it (an empty function when the text does not read; nothing is written by it).
    struct PrefsPart {
        std::function<std::optional<std::string>(const Crypto&)> pack;
        std::function<std::function<void()>(std::string_view, const Crypto&)> prepare;
    };

    CloudDataParser(LocalServer& server, PrefsPart prefs, Crypto crypto, std::string version);

    // The blob's JSON text.
    std::string getData() const;
    // Restores the blob; true when it was restored (or held nothing to restore).
    bool setData(std::string_view text);

    std::vector<uint8_t> getCloudByteData() const;
    // Nothing happens for missing bytes; otherwise setData of their text.
    bool setCloudByteData(const std::vector<uint8_t>* bytes);

private:
    LocalServer& m_server;
    PrefsPart m_prefs;
    Crypto m_crypto;
    std::string m_version;
};

}  // namespace KorvaneHelper
