#pragma once
// Languages of the game (the order of the values is also the order of the text columns of
// the string table) and the current game language.

#include "foundation/SystemHelper.h"

#include <cstdint>

namespace KorvaneHelper {

enum class eLanguage : int32_t {
    Kr = 0,
    En = 1,
    Jp = 2,
    Cn = 3,
    Tw = 4,
    Vn = 5,
    Th = 6,
    Ru = 7,
    Id = 8,
    Es = 9,
    Pt = 10,
    De = 11,
    Tr = 12,
    Hi = 13,
    Fr = 14,
    My = 15,
    It = 16,
    None = 100,
};

class LanguageHelper {
public:
    LanguageHelper() = delete;

    // The current game language: Kr until start-up sets it from the device locale.
    static inline eLanguage language = eLanguage::Kr;

    // The device's system language: the first set of the locale variables LC_ALL, LC_MESSAGES
    // and LANG ("ko_KR.UTF-8", "zh_TW", "pt-BR"). Korean, English, Japanese, Chinese with a
    // simplified (Hans; CN, SG) or traditional (Hant; TW, HK, MO) script or region, Vietnamese,
    // Thai, Russian, Indonesian, Spanish, Portuguese, German, Turkish, French and Italian map to
    // their value; any other language, plain Chinese naming no script or region, "C" and an
    // unset locale give En. Hi and My never come from here.
    static eLanguage getDeviceLanguage();
};

}  // namespace KorvaneHelper

KH_ENUM_LIST(KorvaneHelper::eLanguage, Kr, En, Jp, Cn, Tw, Vn, Th, Ru, Id, Es, Pt, De, Tr, Hi, Fr, My, It, None);
