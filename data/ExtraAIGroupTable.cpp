/*
 * Bounds-checked access to a group's AI battle ids; positions count kept ids, not the original
 * cells.
 */
#include "data/ExtraAIGroupTable.h"

#include "foundation/Logx.h"

int32_t ExtraAIGroupRow::getAIBattleId(int32_t index) const {
    if (index < 0 || index >= aiBattleIdCount()) {
        KorvaneHelper::Logx::assert_(false, "Invalid getAIBattleId index {0}", index);
        return 0;
    }
    return m_aiBattleIds[static_cast<size_t>(index)];
}
