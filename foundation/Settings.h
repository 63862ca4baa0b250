#pragma once
// The bases of the settings records that the game loads at start (one record derives from
// each): debug switches, the cipher key pairs, the build's scenes and the app's settings.
// Each has a field list, so the records derived from them read their settings assets as
// JSON by field name (see JsonHelper).

#include "foundation/Crypto.h"
#include "foundation/Debugx.h"
#include "foundation/Fields.h"
#include "foundation/JsonHelper.h"
#include "foundation/LanguageHelper.h"
#include "foundation/Logx.h"

#include <string>
#include <vector>

namespace KorvaneHelper {

// Start-up applies these first of all: they set the debug flag and, in a debug run, the
// logger's level and filter; otherwise logging goes off.
class BaseDebugSettings {
public:
    // The logger's settings for a debug run.
    struct Log {
        Logx::eLevel level = Logx::eLevel::Off;
        std::string filter;

        KH_FIELDS(Log, level, filter)
    };

    // A debug switch with a number.
    struct CheckValue {
        bool isActive = false;
        float value = 0.0f;

        CheckValue() = default;
        explicit CheckValue(float checkValue) : value(checkValue) {}
    };

    virtual ~BaseDebugSettings() = default;

    bool isDebug() const { return m_isDebug; }
    eLanguage language() const { return m_language; }

    // Writes "Is Debug True|False" to the engine console, sets Debugx::isActive, and sets the
    // logger's level and filter from m_log in a debug run, or turns logging off (the filter
    // kept) otherwise.
    virtual void apply() const;

    bool m_isDebug = false;
    Log m_log;
    eLanguage m_language = eLanguage::Kr;  // for debug runs, handed to the locale service

    KH_FIELDS(BaseDebugSettings, m_isDebug, m_log, m_language)
};

// The key pair of the data tables and the key pair of the saved databases and the cloud-save
// blob; their values exist only in the shipped settings.
struct BaseAESSettings {
    Crypto table;
    Crypto db;

    KH_FIELDS(BaseAESSettings, table, db)
};

struct BaseBuildSettings {
    std::vector<std::string> m_scenes;

    const std::vector<std::string>& scenes() const { return m_scenes; }

    KH_FIELDS(BaseBuildSettings, m_scenes)
};

struct BaseGameSettings {
    struct App {
        std::string privacyUrl;
        std::string facebookUrl;
        std::string helpMailAddress;  // where crash reports go
        std::string screenShotFileName = "Temp_ScreenShotName.png";
        std::string galleryFileName = "ScreenShotName.png";
        std::string icloudPlayedTime;
        std::string iosRestoreAllData;
        std::string cloudFileName;  // the cloud save file of the games-service client
        // The more-games list: a file id appended to UrlPrefix fetches that file; InfoFieldId
        // is the list's file id. No prefix: no list.
        std::string UrlPrefix;
        std::string InfoFieldId = "apps";

        KH_FIELDS(App, privacyUrl, facebookUrl, helpMailAddress, screenShotFileName, galleryFileName,
                  icloudPlayedTime, iosRestoreAllData, cloudFileName, UrlPrefix, InfoFieldId)
    };

    App m_app;

    const App& app() const { return m_app; }

    KH_FIELDS(BaseGameSettings, m_app)
};

// A key pair in a settings asset: {"iv": Base64, "key": Base64}; an absent text is empty.
template <>
struct JsonCodec<Crypto> {
    static void write(Json& out, const Crypto& crypto) {
        out = Json::object();
        JsonHelper::write(out["iv"], crypto.iv);
        JsonHelper::write(out["key"], crypto.key);
    }
    static bool read(const Json& in, Crypto& crypto) {
        if (!in.is_object()) return JsonHelper::mismatch(in, "an object");
        return JsonHelper::readKey(in, "iv", crypto.iv) && JsonHelper::readKey(in, "key", crypto.key);
    }
};

}  // namespace KorvaneHelper
