#pragma once
// The tutorial steps (key Tutorial), linked by their previous and next steps.

#include "data/Table.h"

#include <cstdint>

// How a step's completion is announced.
enum class eTutorialCompleteType : int32_t {
    None = 0,
    OpenMsgBox = 1,  // a message box titled "system_tutorial_complete", the completion text as body
    ShowToast = 2,   // a toast of the completion text
};

class TutorialRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_descriptionTitleId = toInt(cells, i);
        m_descriptionBodyId = toInt(cells, i);
        m_expandResId = toInt(cells, i);
        m_completeType = static_cast<eTutorialCompleteType>(toInt(cells, i));
        m_completeStringId = toInt(cells, i);
        m_isSkip = toBool(cells, i);
        m_firebaseEventId = toInt(cells, i);
        m_prevId = toInt(cells, i);
        m_nextId = toInt(cells, i);
    }

    int32_t descriptionTitleId() const { return m_descriptionTitleId; }
    int32_t descriptionTitleBodyId() const { return m_descriptionBodyId; }
    int32_t expandResId() const { return m_expandResId; }
    eTutorialCompleteType completeType() const { return m_completeType; }
    int32_t completeStringId() const { return m_completeStringId; }
    int32_t firebaseEventId() const { return m_firebaseEventId; }
    int32_t prevId() const { return m_prevId; }
    int32_t nextId() const { return m_nextId; }
    bool isSkip() const { return m_isSkip; }
    bool isFirst() const { return m_prevId == 0; }

    int32_t m_descriptionTitleId = 0;  // 0 or less: no description
    int32_t m_descriptionBodyId = 0;
    int32_t m_expandResId = 0;         // extra panel; 0 or less: none
    eTutorialCompleteType m_completeType = eTutorialCompleteType::None;
    int32_t m_completeStringId = 0;    // 0: no announcement
    bool m_isSkip = false;             // a skip button, except on the last step
    int32_t m_firebaseEventId = 0;     // analytics event on showing; 0 or less: none
    int32_t m_prevId = 0;              // 0 for the first step
    int32_t m_nextId = 0;              // 0 for the last step

    KH_FIELDS_WITH_BASE(TutorialRow, TableRow, m_descriptionTitleId, m_descriptionBodyId, m_expandResId,
                        m_completeType, m_completeStringId, m_isSkip, m_firebaseEventId, m_prevId, m_nextId)
};

class TutorialTable : public Table<TutorialRow> {
public:
    // The first and last steps: from 0 each, every row in file order with no previous step
    // sets startId and every row with no next step sets endId, so the last such rows win.
    void findStartEnd(int32_t& startId, int32_t& endId) const {
        startId = 0;
        endId = 0;
        for (const TableEntry& entry : m_rows) {
            const auto* row = static_cast<const TutorialRow*>(entry.row.get());
            if (row->m_prevId == 0) startId = entry.id;
            if (row->m_nextId == 0) endId = entry.id;
        }
    }
};
