#pragma once
// The campaign: opened chapters, their races with missions, the current race.

#include "server/framework/LocalDB.h"
#include "server/records/LocalCampaign.h"

#include "foundation/Fields.h"

#include <string>

class CampaignDB : public KorvaneHelper::LocalDB {
public:
    const LocalCampaign& campaign() const { return m_campaign; }
    LocalCampaign& campaign() { return m_campaign; }

    void initialize(const std::string& name) override;
    // After loading: opens the chapter the cleared missions have earned, if any.
    void checkValid() override { checkNextChapter(); }
    // Opens the first chapter past the last opened one whose needed clear-mission count the
    // cleared missions reach; at most one per call. Whether one opened.
    bool checkNextChapter();

    KH_FIELDS_WITH_BASE(CampaignDB, KorvaneHelper::LocalDB, m_campaign)

private:
    LocalCampaign m_campaign;
};
