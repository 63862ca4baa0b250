/*
 * Opens campaign chapters as the total of cleared missions grows, at most one per call.
 */
#include "server/databases/CampaignDB.h"

#include "server/records/RecordTables.h"

#include "data/ChapterTable.h"

void CampaignDB::initialize(const std::string& name) {
    LocalDB::initialize(name);
    m_campaign.initialize();
}

bool CampaignDB::checkNextChapter() {
    const ChapterTable* chapters = record_tables::table<ChapterTable>(eTable::Chapter);
    if (!chapters) return false;
    const int32_t clearCount = m_campaign.getTotalClearMissionCount();
    for (const ChapterRow* row : chapters->toList()) {
        if (row->m_needClearMissionCount > clearCount) continue;
        // With chapter 3 last opened, rows 1 to 3 are passed over and the first later row within
        // the clear count is taken.
        if (row->id() <= m_campaign.chapterId().last()) continue;
        // Moves last() forward, so the next call looks beyond this chapter.
        m_campaign.chapterId(LocalProgressId(row->id(), row->id()));
        m_campaign.addChapter(row->id());
        return true;
    }
    return false;
}
