#pragma once
// The login, user, currency, item, cool-time and review-prompt protocols and their records.
// None of them answers an error. Answer fields that name a saved record hold the database's
// own object (shared with the database), not a copy.

#include "server/GameProtocol.h"

#include "server/framework/LocalPacket.h"

#include "foundation/LevelExp.h"

#include <cstdint>
#include <memory>
#include <string>

// ---- records

struct C2S_Login : KorvaneHelper::C2S {
    C2S_Login() { m_pid = static_cast<int32_t>(eProtocol::Login); }
    KH_PACKET(C2S_Login, KorvaneHelper::C2S)
};
struct S2C_Login : KorvaneHelper::S2C {
    bool m_isNextDayLogin = false;
    eTutorialStatus m_tutorialStatus = eTutorialStatus::None;
    KH_PACKET(S2C_Login, KorvaneHelper::S2C, m_isNextDayLogin, m_tutorialStatus)
};

struct C2S_GetUserInfo : KorvaneHelper::C2S {
    C2S_GetUserInfo() { m_pid = static_cast<int32_t>(eProtocol::GetUserInfo); }
    KH_PACKET(C2S_GetUserInfo, KorvaneHelper::C2S)
};
struct S2C_GetUserInfo : KorvaneHelper::S2C {
    std::shared_ptr<KorvaneHelper::LevelExp> m_levelExp;
    KH_PACKET(S2C_GetUserInfo, KorvaneHelper::S2C, m_levelExp)
};

struct C2S_GetCurrency : KorvaneHelper::C2S {
    C2S_GetCurrency() { m_pid = static_cast<int32_t>(eProtocol::GetCurrency); }
    KH_PACKET(C2S_GetCurrency, KorvaneHelper::C2S)
};
struct S2C_GetCurrency : KorvaneHelper::S2C {
    int64_t m_gold = 0;
    int64_t m_cash = 0;
    int64_t m_token = 0;
    int64_t m_point = 0;
    KH_PACKET(S2C_GetCurrency, KorvaneHelper::S2C, m_gold, m_cash, m_token, m_point)
};

struct C2S_GetItemCount : KorvaneHelper::C2S {
    int32_t m_itemId = 0;
    C2S_GetItemCount() { m_pid = static_cast<int32_t>(eProtocol::GetItemCount); }
    explicit C2S_GetItemCount(int32_t itemId) : C2S_GetItemCount() { m_itemId = itemId; }
    KH_PACKET(C2S_GetItemCount, KorvaneHelper::C2S, m_itemId)
};
struct S2C_GetItemCount : KorvaneHelper::S2C {
    int64_t m_itemCount = 0;
    KH_PACKET(S2C_GetItemCount, KorvaneHelper::S2C, m_itemCount)
};

struct C2S_GetItems : KorvaneHelper::C2S {
    C2S_GetItems() { m_pid = static_cast<int32_t>(eProtocol::GetItems); }
    KH_PACKET(C2S_GetItems, KorvaneHelper::C2S)
};
struct S2C_GetItems : KorvaneHelper::S2C {
    std::shared_ptr<ItemDB::Items> m_items;
    KH_PACKET(S2C_GetItems, KorvaneHelper::S2C, m_items)
};

struct C2S_GetAllItems : KorvaneHelper::C2S {
    C2S_GetAllItems() { m_pid = static_cast<int32_t>(eProtocol::GetAllItems); }
    KH_PACKET(C2S_GetAllItems, KorvaneHelper::C2S)
};
struct S2C_GetAllItems : KorvaneHelper::S2C {
    std::shared_ptr<ItemDB::Items> m_items;
    std::shared_ptr<CarDB::Cars> m_cars;
    KH_PACKET(S2C_GetAllItems, KorvaneHelper::S2C, m_items, m_cars)
};

struct C2S_GetCoolTime : KorvaneHelper::C2S {
    std::string m_coolTimeUuid;
    C2S_GetCoolTime() { m_pid = static_cast<int32_t>(eProtocol::GetCoolTime); }
    explicit C2S_GetCoolTime(std::string uuid) : C2S_GetCoolTime() { m_coolTimeUuid = std::move(uuid); }
    KH_PACKET(C2S_GetCoolTime, KorvaneHelper::C2S, m_coolTimeUuid)
};
struct S2C_GetCoolTime : KorvaneHelper::S2C {
    int64_t m_coolTime = 0;
    KH_PACKET(S2C_GetCoolTime, KorvaneHelper::S2C, m_coolTime)
};

struct C2S_IsShowReviewPopup : KorvaneHelper::C2S {
    C2S_IsShowReviewPopup() { m_pid = static_cast<int32_t>(eProtocol::IsShowReviewPopup); }
    KH_PACKET(C2S_IsShowReviewPopup, KorvaneHelper::C2S)
};
struct S2C_IsShowReviewPopup : KorvaneHelper::S2C {
    bool m_isShow = false;
    KH_PACKET(S2C_IsShowReviewPopup, KorvaneHelper::S2C, m_isShow)
};

struct C2S_SetOpenedReviewPopup : KorvaneHelper::C2S {
    C2S_SetOpenedReviewPopup() { m_pid = static_cast<int32_t>(eProtocol::SetOpenedReviewPopup); }
    KH_PACKET(C2S_SetOpenedReviewPopup, KorvaneHelper::C2S)
};
struct S2C_SetOpenedReviewPopup : KorvaneHelper::S2C {
    KH_PACKET(S2C_SetOpenedReviewPopup, KorvaneHelper::S2C)
};

// ---- handlers

// Runs the daily and first-start work of a start and tells whether the tutorial is due.
class ProtocolLogin : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;

    // With the debug run's skip switch the tutorial counts as complete.
    static void isSkipTutorial(UserDB& userDB);
    // A player past the tutorial without a current car gets the default car and loses the
    // tutorial's region reward record.
    static void checkValidTutorialComplete(UserDB& userDB, CarDB& carDB);
    static void createDefaultCar(CarDB& carDB);
    static void removeTutorialRegionReward();
    static void setCarDefaultStat(CarDB& carDB);
};

class ProtocolGetUserInfo : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolGetCurrency : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolGetItemCount : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolGetItems : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolGetAllItems : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolGetCoolTime : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Whether the race reward window asks for a store review: once per chapter, at the review
// stage of a campaign chapter whose race is all clear, until the player opened the prompt.
class ProtocolIsShowReviewPopup : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolSetOpenedReviewPopup : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
