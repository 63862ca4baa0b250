/*
 * Builds a pack's guarantee caption by passing the grade's text into a caption text.
 */
#include "data/ItemCardPackTable.h"

#include "data/ItemEnums.h"
#include "data/StringHelper.h"

std::optional<std::string> ItemCardPackRow::getGradeName() const {
    if (m_guaranteeGrade < 0) return std::nullopt;
    // The pack kind decides how the number reads: 5 is ePartsGrade::S for a material pack but
    // eCarGrade::A for the others.
    if (m_subType == eCardPack::Material_1 || m_subType == eCardPack::Material_8) {
        return StringHelper::get("common_confirmation", StringHelper::get(static_cast<ePartsGrade>(m_guaranteeGrade)));
    }
    return StringHelper::get("common_car_confirmation", StringHelper::get(static_cast<eCarGrade>(m_guaranteeGrade)));
}
