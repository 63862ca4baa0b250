/*
 * Declares the messages of the garage and the handlers that answer them. A C2S record's
 * constructor writes its eProtocol number into m_pid and its fields carry the parameters; the
 * handler's process receives it through the base pointer and passes the matching S2C record to the
 * callback. S2C records start out with null pointers, false flags and zero counts, and a handler
 * fills in what it has found, so a caller has to test the pointers. KH_PACKET is given each
 * record's name, base and fields, so a new field needs adding there as well.
 */
#pragma once
// The garage protocols and their records: the current car, the car lists, part upgrades,
// special parts, car level-ups and assembly, customisations and the upgrade flags of the
// lobby. Every check answers its error before the first change, so an error answer leaves
// every database as it was. Answer fields that name records hold the server's own objects.
//
// GetCustomInfo, GetPartsInfo and the oil protocols have records only: their handlers are
// the base one, which never answers.

#include "server/GameProtocol.h"

#include "server/framework/LocalPacket.h"
#include "server/records/LocalCar.h"
#include "server/records/LocalCarParts.h"
#include "server/records/LocalCarSpecialParts.h"

#include "data/CarEnums.h"
#include "data/ItemEnums.h"
#include "data/LocalCarCustom.h"

#include "game/eItemStatus.h"

#include "foundation/LevelExp.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A forward declaration is enough because the header only takes CarRow by reference; the
// implementation includes the table.
class CarRow;

// ---- records

struct C2S_GetCurrentCar : KorvaneHelper::C2S {
    C2S_GetCurrentCar() { m_pid = static_cast<int32_t>(eProtocol::GetCurrentCar); }
    KH_PACKET(C2S_GetCurrentCar, KorvaneHelper::C2S)
};
struct S2C_GetCurrentCar : KorvaneHelper::S2C {
    // Null when there is no car database.
    std::shared_ptr<LocalCar> m_car;
    KH_PACKET(S2C_GetCurrentCar, KorvaneHelper::S2C, m_car)
};

struct C2S_SetCurrentCar : KorvaneHelper::C2S {
    std::string m_carUuid;
    C2S_SetCurrentCar() { m_pid = static_cast<int32_t>(eProtocol::SetCurrentCar); }
    KH_PACKET(C2S_SetCurrentCar, KorvaneHelper::C2S, m_carUuid)
};
struct S2C_SetCurrentCar : KorvaneHelper::S2C {
    KH_PACKET(S2C_SetCurrentCar, KorvaneHelper::S2C)
};

// The part type must be one of the values 1 to 4, otherwise the answer is FailedFindRow. The level
// is not sent: the server always goes one up from the part's own.
struct C2S_UpgradeParts : KorvaneHelper::C2S {
    std::string m_carUuid;
    eParts m_partsType = eParts::Engine;
    C2S_UpgradeParts() { m_pid = static_cast<int32_t>(eProtocol::UpgradeParts); }
    KH_PACKET(C2S_UpgradeParts, KorvaneHelper::C2S, m_carUuid, m_partsType)
};
struct S2C_UpgradeParts : KorvaneHelper::S2C {
    // The currency's record after the payment, filled in even when the price was 0; null for a
    // currency without an item.
    std::shared_ptr<KorvaneHelper::LocalItem> m_currencyItem;
    std::shared_ptr<LocalCar> m_localCar;
    KH_PACKET(S2C_UpgradeParts, KorvaneHelper::S2C, m_currencyItem, m_localCar)
};

// Names a part, a special part grade and a slot. The grade selects the record that is equipped,
// and the slot is checked against the part's level.
struct C2S_EquipSpecialParts : KorvaneHelper::C2S {
    std::string m_carUuid;
    eParts m_partsType = eParts::Engine;
    ePartsGrade m_partsGrade = ePartsGrade::D;
    // Counts from 0, whereas the upgrade table counts slots from 1.
    int32_t m_slotIndex = 0;
    C2S_EquipSpecialParts() { m_pid = static_cast<int32_t>(eProtocol::EquipSpecialParts); }
    KH_PACKET(C2S_EquipSpecialParts, KorvaneHelper::C2S, m_carUuid, m_partsType, m_partsGrade, m_slotIndex)
};
struct S2C_EquipSpecialParts : KorvaneHelper::S2C {
    std::shared_ptr<KorvaneHelper::LocalItem> m_currencyItem;
    std::shared_ptr<KorvaneHelper::LocalItem> m_specialPartsItem;
    // This record and m_parts lie inside m_localCar and share its ownership, so holding either
    // keeps the car alive.
    std::shared_ptr<LocalCarSpecialParts> m_specialParts;
    std::shared_ptr<LocalCarParts> m_parts;
    std::shared_ptr<LocalCar> m_localCar;
    KH_PACKET(S2C_EquipSpecialParts, KorvaneHelper::S2C, m_currencyItem, m_specialPartsItem, m_specialParts, m_parts, m_localCar)
};

struct C2S_GetCustomInfo : KorvaneHelper::C2S {
    eCustom m_customType = eCustom::None;
    C2S_GetCustomInfo() { m_pid = static_cast<int32_t>(eProtocol::GetCustomInfo); }
    KH_PACKET(C2S_GetCustomInfo, KorvaneHelper::C2S, m_customType)
};
struct S2C_GetCustomInfo : KorvaneHelper::S2C {
    KH_PACKET(S2C_GetCustomInfo, KorvaneHelper::S2C)
};

struct C2S_GetPartsInfo : KorvaneHelper::C2S {
    eParts m_partsType = eParts::Engine;
    C2S_GetPartsInfo() { m_pid = static_cast<int32_t>(eProtocol::GetPartsInfo); }
    KH_PACKET(C2S_GetPartsInfo, KorvaneHelper::C2S, m_partsType)
};
struct S2C_GetPartsInfo : KorvaneHelper::S2C {
    KH_PACKET(S2C_GetPartsInfo, KorvaneHelper::S2C)
};

struct C2S_GetCars : KorvaneHelper::C2S {
    C2S_GetCars() { m_pid = static_cast<int32_t>(eProtocol::GetCars); }
    KH_PACKET(C2S_GetCars, KorvaneHelper::C2S)
};
struct S2C_GetCars : KorvaneHelper::S2C {
    std::string m_currentCarUuid;
    // Points into the car database and keeps it alive; later changes to the garage show through
    // it. Null without a database.
    std::shared_ptr<CarDB::Cars> m_cars;
    KH_PACKET(S2C_GetCars, KorvaneHelper::S2C, m_currentCarUuid, m_cars)
};

// Finds a car in one of two ways: by uuid, or, only when the uuid is empty, by the item id of the
// car's card.
struct C2S_GetCar : KorvaneHelper::C2S {
    std::string m_carUuid;
    int32_t m_itemId = 0;
    C2S_GetCar() { m_pid = static_cast<int32_t>(eProtocol::GetCar); }
    KH_PACKET(C2S_GetCar, KorvaneHelper::C2S, m_carUuid, m_itemId)
};
struct S2C_GetCar : KorvaneHelper::S2C {
    // Null when nothing matched; the handler sends no error for that.
    std::shared_ptr<LocalCar> m_localCar;
    KH_PACKET(S2C_GetCar, KorvaneHelper::S2C, m_localCar)
};

struct C2S_LevelUpCar : KorvaneHelper::C2S {
    std::string m_carUuid;
    C2S_LevelUpCar() { m_pid = static_cast<int32_t>(eProtocol::LevelUpCar); }
    KH_PACKET(C2S_LevelUpCar, KorvaneHelper::C2S, m_carUuid)
};
struct S2C_LevelUpCar : KorvaneHelper::S2C {
    std::shared_ptr<LocalCar> m_localCar;
    // The user's level and experience before the reward. Together with m_getUserExp it lets the
    // receiver show the progress from the old state to the new one.
    KorvaneHelper::LevelExp m_oldUserLevelExp;
    int32_t m_getUserExp = 0;
    KH_PACKET(S2C_LevelUpCar, KorvaneHelper::S2C, m_localCar, m_oldUserLevelExp, m_getUserExp)
};

struct C2S_ApplyCustom : KorvaneHelper::C2S {
    std::string m_carUuid;
    // Every id must already be owned by the car; a single one that is not makes the whole request
    // fail with NotOwnCustom.
    std::vector<int32_t> m_customRowIds;
    C2S_ApplyCustom() { m_pid = static_cast<int32_t>(eProtocol::ApplyCustom); }
    KH_PACKET(C2S_ApplyCustom, KorvaneHelper::C2S, m_carUuid, m_customRowIds)
};
struct S2C_ApplyCustom : KorvaneHelper::S2C {
    // Part of the car and sharing its ownership, so it shows later changes too.
    std::shared_ptr<LocalCarCustom> m_custom;
    KH_PACKET(S2C_ApplyCustom, KorvaneHelper::S2C, m_custom)
};

struct C2S_BuyCustom : KorvaneHelper::C2S {
    std::string m_carUuid;
    // Ids that are already owned or listed twice are skipped without a charge, and an id without a
    // row makes the whole purchase fail.
    std::vector<int32_t> m_customRowIds;
    C2S_BuyCustom() { m_pid = static_cast<int32_t>(eProtocol::BuyCustom); }
    KH_PACKET(C2S_BuyCustom, KorvaneHelper::C2S, m_carUuid, m_customRowIds)
};
struct S2C_BuyCustom : KorvaneHelper::S2C {
    // Set only when the purchase cost at least 1 of that currency, so null means that it was not
    // touched. The same holds for m_cash.
    std::shared_ptr<KorvaneHelper::LocalItem> m_gold;
    std::shared_ptr<KorvaneHelper::LocalItem> m_cash;
    std::shared_ptr<LocalCarCustom> m_custom;
    KH_PACKET(S2C_BuyCustom, KorvaneHelper::S2C, m_gold, m_cash, m_custom)
};

struct C2S_GetParts : KorvaneHelper::C2S {
    std::string m_carUuid;
    eParts m_partsType = eParts::Engine;
    C2S_GetParts() { m_pid = static_cast<int32_t>(eProtocol::GetParts); }
    KH_PACKET(C2S_GetParts, KorvaneHelper::C2S, m_carUuid, m_partsType)
};
struct S2C_GetParts : KorvaneHelper::S2C {
    // Shares the ownership of the car that contains the part; null in an error answer, which
    // leaves this field at its default.
    std::shared_ptr<LocalCarParts> m_parts;
    KH_PACKET(S2C_GetParts, KorvaneHelper::S2C, m_parts)
};

struct C2S_GetPartsItemStatus : KorvaneHelper::C2S {
    int32_t m_itemId = 0;
    C2S_GetPartsItemStatus() { m_pid = static_cast<int32_t>(eProtocol::GetPartsItemStatus); }
    KH_PACKET(C2S_GetPartsItemStatus, KorvaneHelper::C2S, m_itemId)
};
struct S2C_GetPartsItemStatus : KorvaneHelper::S2C {
    // None also stands for an item id without a row, so it does not prove that the item exists.
    eItemStatus m_itemStatus = eItemStatus::None;
    KH_PACKET(S2C_GetPartsItemStatus, KorvaneHelper::S2C, m_itemStatus)
};

struct C2S_IsEnableUpgradeCar : KorvaneHelper::C2S {
    std::string m_carUuid;
    // Handed on to the car's own upgrade check, together with the inventory.
    bool m_isCheckPrice = false;
    C2S_IsEnableUpgradeCar() { m_pid = static_cast<int32_t>(eProtocol::IsEnableUpgradeCar); }
    KH_PACKET(C2S_IsEnableUpgradeCar, KorvaneHelper::C2S, m_carUuid, m_isCheckPrice)
};
struct S2C_IsEnableUpgradeCar : KorvaneHelper::S2C {
    bool m_isEnable = false;
    // Meaningful only when m_isEnable is true. Otherwise it is Turbo, which is a real part type
    // and not a marker for "no part".
    eParts m_partsType = eParts::Turbo;
    KH_PACKET(S2C_IsEnableUpgradeCar, KorvaneHelper::S2C, m_isEnable, m_partsType)
};

struct C2S_IsEnableLevelUpCar : KorvaneHelper::C2S {
    std::string m_carUuid;
    C2S_IsEnableLevelUpCar() { m_pid = static_cast<int32_t>(eProtocol::IsEnableLevelUpCar); }
    KH_PACKET(C2S_IsEnableLevelUpCar, KorvaneHelper::C2S, m_carUuid)
};
struct S2C_IsEnableLevelUpCar : KorvaneHelper::S2C {
    // False covers a missing car, card record or exp row as well as too few cards or a car at its
    // maximum grade; the answer does not tell them apart.
    bool m_isEnable = false;
    KH_PACKET(S2C_IsEnableLevelUpCar, KorvaneHelper::S2C, m_isEnable)
};

struct C2S_AssembleCar : KorvaneHelper::C2S {
    // The item id of the card, not the id of the car to be built; the server finds the car row
    // through the card.
    int32_t m_itemId = 0;
    C2S_AssembleCar() { m_pid = static_cast<int32_t>(eProtocol::AssembleCar); }
    KH_PACKET(C2S_AssembleCar, KorvaneHelper::C2S, m_itemId)
};
struct S2C_AssembleCar : KorvaneHelper::S2C {
    // The record of the card that paid for the car, looked up before the cards were used.
    std::shared_ptr<KorvaneHelper::LocalItem> m_localItem;
    std::shared_ptr<LocalCar> m_localCar;
    // Taken before the user experience is added, as in S2C_LevelUpCar.
    KorvaneHelper::LevelExp m_oldUserLevelExp;
    int32_t m_getUserExp = 0;
    KH_PACKET(S2C_AssembleCar, KorvaneHelper::S2C, m_localItem, m_localCar, m_oldUserLevelExp, m_getUserExp)
};

struct C2S_ReduceOilCoolTime : KorvaneHelper::C2S {
    std::string m_carUuid;
    bool m_isCash = false;
    C2S_ReduceOilCoolTime() { m_pid = static_cast<int32_t>(eProtocol::ReduceOilCoolTime); }
    KH_PACKET(C2S_ReduceOilCoolTime, KorvaneHelper::C2S, m_carUuid, m_isCash)
};
struct S2C_ReduceOilCoolTime : KorvaneHelper::S2C {
    std::shared_ptr<LocalCar> m_localCar;
    std::shared_ptr<KorvaneHelper::LocalItem> m_cashItem;
    bool m_isResetOil = false;
    KH_PACKET(S2C_ReduceOilCoolTime, KorvaneHelper::S2C, m_localCar, m_cashItem, m_isResetOil)
};

struct C2S_SetOilChargeCoolTime : KorvaneHelper::C2S {
    std::string m_carUuid;
    C2S_SetOilChargeCoolTime() { m_pid = static_cast<int32_t>(eProtocol::SetOilChargeCoolTime); }
    KH_PACKET(C2S_SetOilChargeCoolTime, KorvaneHelper::C2S, m_carUuid)
};
struct S2C_SetOilChargeCoolTime : KorvaneHelper::S2C {
    std::shared_ptr<LocalCar> m_localCar;
    KH_PACKET(S2C_SetOilChargeCoolTime, KorvaneHelper::S2C, m_localCar)
};

struct C2S_CheckOilChargeCoolTime : KorvaneHelper::C2S {
    std::string m_carUuid;
    C2S_CheckOilChargeCoolTime() { m_pid = static_cast<int32_t>(eProtocol::CheckOilChargeCoolTime); }
    KH_PACKET(C2S_CheckOilChargeCoolTime, KorvaneHelper::C2S, m_carUuid)
};
struct S2C_CheckOilChargeCoolTime : KorvaneHelper::S2C {
    std::shared_ptr<LocalCar> m_localCar;
    KH_PACKET(S2C_CheckOilChargeCoolTime, KorvaneHelper::S2C, m_localCar)
};

struct C2S_GetFreeOilChargeCount : KorvaneHelper::C2S {
    C2S_GetFreeOilChargeCount() { m_pid = static_cast<int32_t>(eProtocol::GetFreeOilChargeCount); }
    KH_PACKET(C2S_GetFreeOilChargeCount, KorvaneHelper::C2S)
};
struct S2C_GetFreeOilChargeCount : KorvaneHelper::S2C {
    int32_t m_freeOilChargeCount = 0;
    KH_PACKET(S2C_GetFreeOilChargeCount, KorvaneHelper::S2C, m_freeOilChargeCount)
};

struct C2S_IsOilCoolTime : KorvaneHelper::C2S {
    // A car id, where the other oil requests that name a car use its uuid.
    int32_t m_carId = 0;
    C2S_IsOilCoolTime() { m_pid = static_cast<int32_t>(eProtocol::IsOilCoolTime); }
    KH_PACKET(C2S_IsOilCoolTime, KorvaneHelper::C2S, m_carId)
};
struct S2C_IsOilCoolTime : KorvaneHelper::S2C {
    std::shared_ptr<LocalCar> m_localCar;
    bool m_isCoolTime = false;
    KH_PACKET(S2C_IsOilCoolTime, KorvaneHelper::S2C, m_localCar, m_isCoolTime)
};

// ---- handlers

class ProtocolGetCurrentCar : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Answers with an empty record in every case, so the caller learns nothing from it about whether
// the uuid was stored.
class ProtocolSetCurrentCar : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Needs the car and item databases together; if either is missing, the answer is FailedFindCar.
class ProtocolUpgradeParts : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolEquipSpecialParts : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolGetCars : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolGetCar : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Also needs the user database, because a successful level-up rewards the user as well as the car.
class ProtocolLevelUpCar : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Does not touch the inventory: buying is the work of ProtocolBuyCustom, which adds ownership but
// does not put the customisation on.
class ProtocolApplyCustom : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// After a purchase, a separate ApplyCustom request is needed to select the new customisations.
class ProtocolBuyCustom : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolGetParts : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolGetPartsItemStatus : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// A query that changes no level and takes no payment; the upgrade itself goes through
// ProtocolUpgradeParts, which runs its own checks again.
class ProtocolIsEnableUpgradeCar : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Refuses a car id that the garage already holds, so a repeated request does not spend cards a
// second time.
class ProtocolAssembleCar : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Offers the level-up test both as a request and as static helpers, which can be called with known
// counts and without a car database.
class ProtocolIsEnableLevelUpCar : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;

    // The car's grade is below the car-exp row's maximum and the cards reach the row's need
    // (the row of the car's exp group and grade); false without that row.
    static bool isEnableLevelUp(int64_t itemCount, int32_t carGrade, const CarRow& carRow);
    // For callers that already have the need and the maximum grade: no table is read, the grade
    // must be strictly below the maximum, and a count equal to the need is enough.
    static bool isEnableLevelUp(int64_t itemCount, int64_t needCount, int32_t carGrade, int32_t carMaxGrade);
};
