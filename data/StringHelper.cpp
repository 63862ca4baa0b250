#include "data/StringHelper.h"

namespace {

const std::string kEmpty;

}  // namespace

const std::string& StringHelper::get(ePartsGrade grade) {
    switch (grade) {
        case ePartsGrade::D:
            return get("common_grade_common");
        case ePartsGrade::C:
            return get("common_grade_uncommon");
        case ePartsGrade::B:
            return get("common_grade_rare");
        case ePartsGrade::A:
            return get("common_grade_epic");
        case ePartsGrade::S:
            return get("common_grade_legend");
    }
    return kEmpty;
}

const std::string& StringHelper::get(eCarGrade grade) {
    switch (grade) {
        case eCarGrade::C:
            return get("common_grade_common");
        case eCarGrade::B:
            return get("common_grade_rare");
        case eCarGrade::A:
            return get("common_grade_epic");
        case eCarGrade::S:
            return get("common_grade_legend");
        case eCarGrade::None:
            break;
    }
    return kEmpty;
}
