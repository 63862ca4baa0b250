#pragma once
// How many special parts of each grade a car may carry in one part (key SpecialPartsEquip),
// read by row id (the car row's m_specialPartsEquipId).

#include "data/CarEnums.h"
#include "data/ItemEnums.h"
#include "data/Table.h"

#include <array>
#include <cstdint>
#include <vector>

class SpecialPartsEquipRow : public TableRow {
public:
    // One slot group: a grade and the most parts of it.
    struct Grade {
        ePartsGrade grade{};
        int32_t maxEquipCount = 0;
        bool operator==(const Grade&) const = default;
        KH_FIELDS(Grade, grade, maxEquipCount)
    };

    // The four count cells, in order, are those of these grades.
    static constexpr std::array<ePartsGrade, 4> kCellGrades{ePartsGrade::C, ePartsGrade::B, ePartsGrade::A, ePartsGrade::S};

    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_carType = static_cast<eCar>(toInt(cells, i));
        m_equipCounts.clear();
        for (ePartsGrade grade : kCellGrades) {
            const int32_t count = toInt(cells, i);
            if (count > 0) m_equipCounts.push_back(Grade{grade, count});
        }
    }

    eCar carType() const { return m_carType; }
    // The max equip count and the grade of the entry at that index; 0 past the last entry.
    int32_t getSlotMaxEquipCount(int32_t slotIndex) const {
        return isSlot(slotIndex) ? m_equipCounts[static_cast<size_t>(slotIndex)].maxEquipCount : 0;
    }
    ePartsGrade getSlotGrade(int32_t slotIndex) const {
        return isSlot(slotIndex) ? m_equipCounts[static_cast<size_t>(slotIndex)].grade : ePartsGrade{};
    }
    // The (grade, max equip count) entries in cell order.
    const std::vector<Grade>& getEquipCountEnumerator() const { return m_equipCounts; }

    eCar m_carType{};
    // An entry for each count cell above 0, in cell order.
    std::vector<Grade> m_equipCounts;

    KH_FIELDS_WITH_BASE(SpecialPartsEquipRow, TableRow, m_carType, m_equipCounts)

private:
    bool isSlot(int32_t slotIndex) const {
        return slotIndex >= 0 && static_cast<size_t>(slotIndex) < m_equipCounts.size();
    }
};

class SpecialPartsEquipTable : public Table<SpecialPartsEquipRow> {};
