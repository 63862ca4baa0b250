/*
 * Packs the server's databases and the preferences into one text or byte blob and restores them
 * from it. The byte methods only wrap getData and setData. setData reads both parts into pending
 * results before it opens the preference batch, so a part that does not read returns with no write
 * begun.
 */
#include "server/framework/CloudDataParser.h"

#include "foundation/JsonHelper.h"

#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"

namespace KorvaneHelper {

CloudDataParser::CloudDataParser(LocalServer& server, PrefsPart prefs, Crypto crypto, std::string version)
    : m_server(server), m_prefs(std::move(prefs)), m_crypto(std::move(crypto)), m_version(std::move(version)) {}

std::string CloudDataParser::getData() const {
    Data data;
    data.version = m_version;
    data.db = m_server.getCloudData(m_crypto);
    // Without a pack function, or when it gives nothing, prefs stays empty, which setData takes as
    // no preference part rather than as a failure.
    if (m_prefs.pack) data.prefs = m_prefs.pack(m_crypto).value_or(std::string());
    return JsonHelper::toJson(data);
}

bool CloudDataParser::setData(std::string_view text) {
    const std::optional<Data> data = JsonHelper::fromJson<Data>(text);
    if (!data) {
        engine::Log::error("Cloud restore: the blob is not a cloud-save record; nothing was changed");
        return false;
    }
    std::optional<LocalServer::CloudDBs> dbs;
    if (!data->db.empty()) {
        dbs = m_server.parseCloudData(data->db, m_crypto);
        if (!dbs) {
            engine::Log::error("Cloud restore: the database part does not read; nothing was changed");
            return false;
        }
    }
    std::function<void()> applyPrefs;
    if (!data->prefs.empty()) {
        if (m_prefs.prepare) applyPrefs = m_prefs.prepare(data->prefs, m_crypto);
        // A filled preference part with no prepare function also ends here, so the databases are
        // not restored without it.
        if (!applyPrefs) {
            engine::Log::error("Cloud restore: the preference part does not read; nothing was changed");
            return false;
        }
    }
    if (!dbs && !applyPrefs) return true;

    engine::PreferenceBatch batch(engine::PreferenceStore::shared());
    if (dbs) m_server.stageCloudData(*dbs);
    if (applyPrefs) applyPrefs();
    if (!batch.commitOrRollback()) {
        engine::Log::error("Cloud restore: writing the restored data failed; nothing was changed");
        return false;
    }
    // Reload only once the commit has succeeded; a blob with preferences alone leaves the loaded
    // databases in place.
    if (dbs) m_server.reloadDBs();
    return true;
}

std::vector<uint8_t> CloudDataParser::getCloudByteData() const {
    const std::string text = getData();
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool CloudDataParser::setCloudByteData(const std::vector<uint8_t>* bytes) {
    if (!bytes) return true;
    return setData(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace KorvaneHelper
