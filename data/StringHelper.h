#pragma once
// Texts of the string table by code, in the language loaded:
//
//   StringHelper::get("common_not_enough_gold");
//   StringHelper::get("system_protocol_error_occur", errorCode);     // "{0}" placeholders
//   StringHelper::get(ePartsGrade::A);                               // the grade's name
//
// They go through GameTableHelper::getString: an unknown code is logged and gives the empty
// text.

#include "data/GameTableHelper.h"
#include "data/ItemEnums.h"

#include <string>
#include <string_view>

class StringHelper {
public:
    StringHelper() = delete;

    static const std::string& get(std::string_view code) { return GameTableHelper::instance()->getString(code); }

    template <class... Args>
        requires(sizeof...(Args) > 0)
    static std::string get(std::string_view code, const Args&... args) {
        return GameTableHelper::instance()->getString(code, args...);
    }

    // The name of a parts grade D to S: "common_grade_common", "common_grade_uncommon",
    // "common_grade_rare", "common_grade_epic", "common_grade_legend"; the empty text for any
    // other value (nothing is looked up).
    static const std::string& get(ePartsGrade grade);
    // The name of a car grade C to S: "common_grade_common", "common_grade_rare",
    // "common_grade_epic", "common_grade_legend"; the empty text for any other value.
    static const std::string& get(eCarGrade grade);
};
