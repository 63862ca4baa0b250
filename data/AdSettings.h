#pragma once
// The advertising settings, read from the settings asset "Settings/AdSettings" (see
// SettingsRecord.h) and handed whole to the advertising service at the first start.

#include "data/SettingsRecord.h"

#include "foundation/Fields.h"
#include "foundation/JsonHelper.h"

#include <string_view>
#include <vector>

// The base of the ad settings record.
struct BaseAdSettings {
    // One ad network's entry. Its fields are the advertising service's business, so the
    // entry keeps the asset's JSON object as it is, for the service to read.
    struct AdNetwork {
        KorvaneHelper::Json m_settings = KorvaneHelper::Json::object();

        friend bool operator==(const AdNetwork&, const AdNetwork&) = default;
    };

    bool m_isTestId = true;
    bool m_isTestDevice = true;
    std::vector<AdNetwork> m_ads;

    bool isTestId() const { return m_isTestId; }
    bool isTestDevice() const { return m_isTestDevice; }

    KH_FIELDS(BaseAdSettings, m_isTestId, m_isTestDevice, m_ads)
};

// An ad network's entry is a JSON object, kept whole.
template <>
struct KorvaneHelper::JsonCodec<BaseAdSettings::AdNetwork> {
    static void write(Json& out, const BaseAdSettings::AdNetwork& entry) { out = entry.m_settings; }
    static bool read(const Json& in, BaseAdSettings::AdNetwork& entry) {
        if (!in.is_object()) return JsonHelper::mismatch(in, "an object");
        entry.m_settings = in;
        return true;
    }
};

class AdSettings : public BaseAdSettings, public SettingsRecord<AdSettings> {
public:
    static constexpr std::string_view kSettingsName = "AdSettings";

    KH_FIELDS_WITH_BASE(AdSettings, BaseAdSettings)
};
