/*
 * Fills the item tiles of the UI: parts, currency, plain and token cards, the reward line, the car
 * label and the currency counter. Tiles built from an item id look up the item row first; without
 * one they log an error and return before touching name or icon. The parts card's status arrow is
 * fed by a server request made during initialize and by the SetPartsItemStatus message, both
 * ending in showStatus. The token card runs its shine as a routine that initialize restarts. The
 * currency counter numbers its amounts so that a late landing cannot overwrite a newer one.
 */
#include "ui/common/items/UIItemCards.h"

#include "ui/common/UIGameToastMsg.h"
#include "ui/common/items/ItemRows.h"
#include "ui/common/items/ItemSprites.h"

#include "server/GameServer.h"

#include "game/GameResourceHelper.h"
#include "game/eUIMessage.h"

#include "data/DebugSettings.h"
#include "data/GameTableHelper.h"
#include "data/ItemEnums.h"
#include "data/StringHelper.h"

#include "foundation/Args.h"
#include "foundation/Logx.h"
#include "foundation/TimeHelper.h"

#include "engine/render/ParticleSystem.h"
#include "engine/ui/Animator.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

using KorvaneHelper::Logx;

// One positive bound is enough to show the count: 0 to 5 is shown, 0 to 0 hides the object and
// leaves its old text in place.
void setItemCardBuyCounts(const UITextObject& buyCount, const KorvaneHelper::iMinMax& buyCounts) {
    const bool isShown = buyCounts.min > 0 || buyCounts.max > 0;
    buyCount.setActive(isShown);
    if (isShown) buyCount.setText(StringHelper::toX(buyCounts));
}

namespace {

// A card without this text is skipped, so callers need no null check of their own.
void setText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.get()) t->setText(value);
}

void logMissingItem(const char* card, int32_t itemId) {
    if (Logx::isActive()) Logx::error("Failed show {0}: no item row {1}", card, itemId);
}

}  // namespace

// ---------------------------------------------------------------- parts card

void UIPartsData::awake() {
    // The listener holds a Ref rather than the bare pointer and resolves it on each message, so a
    // message that finds the card gone does nothing.
    const engine::Ref<UIPartsData> self(this);
    registMessage(eUIMessage::SetPartsItemStatus, [self](const KorvaneHelper::Args* datas) {
        if (UIPartsData* card = self.get()) card->setPartsItemStatusCallback(datas);
    });
}

// Expects the item id first and the status second. Fewer than two data are dropped silently, a
// datum of the wrong type with a warning.
void UIPartsData::setPartsItemStatusCallback(const KorvaneHelper::Args* datas) {
    if (!datas || datas->size() < 2) return;
    const std::optional<int32_t> itemId = KorvaneHelper::argAt<int32_t>(*datas, 0);
    const std::optional<eItemStatus> status = KorvaneHelper::argAt<eItemStatus>(*datas, 1);
    if (!itemId || !status) {
        // A throw here would end the dispatch for every later listener.
        if (Logx::isActive()) Logx::warn("SetPartsItemStatus: a datum of another type, ignored");
        return;
    }
    // The message carries no target card, so each one compares the id with its own; two cards
    // showing the same item both change.
    if (*itemId == m_itemId) showStatus(*status);
}

void UIPartsData::initialize(const Data& data) {
    // Stored before the row lookup because the status request, the message filter and the log
    // lines all read it. A card without an item gets id 0.
    m_itemId = data.localItem ? data.localItem->id() : 0;
    const ItemRow* row = item_rows::item(m_itemId);
    if (!row) {
        logMissingItem("parts card", m_itemId);
        // Only the switched parts are reset here: count, new mark and arrow. Name, type, icon and
        // background stay as they were.
        m_buyCount.setActive(false);
        if (engine::GameObject* mark = m_new.get()) mark->setActive(false);
        showStatus(eItemStatus::None);
        return;
    }
    item_sprites::set(m_bg.get(), GameResourceHelper::getPartsGradeBgId(row->grade()), false);
    setPartsName(m_itemId, row->nameId());
    setPartsType(row->subType());
    setPartsIcon(row->bigSpriteId());
    setBuyCounts(data.buyCounts);
    setNew(data.isNew);
    // Runs even when the flag is false, since this call also clears the status left from an
    // earlier item.
    setUpgrade(data.isActiveUpgrade);
    if (data.isPlayDropMotion) loadDropAnimator();
}

void UIPartsData::showStatus(eItemStatus status) {
    m_status = status;
    if (UIItemStatusArrow* arrow = m_itemStatusArrow.get()) arrow->setStatus(status);
}

// Shows None at once and lets the server's answer replace it through showStatus, so an old arrow
// is not visible while the request is pending. Without a server instance the arrow stays hidden.
void UIPartsData::setUpgrade(bool isActive) {
    showStatus(eItemStatus::None);
    if (!isActive) return;
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    const engine::Ref<UIPartsData> self(this);
    server->requestGetPartsItemStatus(m_itemId, [self](eItemStatus status) {
        if (UIPartsData* card = self.get()) card->showStatus(status);
    });
}

void UIPartsData::loadDropAnimator() {
    auto* animator = gameObject()->getComponent<engine::Animator>();
    // An animator already on the object is reused, so initializing the card again does not add a
    // second one.
    if (!animator) animator = gameObject()->addComponent<engine::Animator>();
    const std::string path = GameResourceHelper::getResourcePath(static_cast<int32_t>(eResource::UIPartsDataDrop));
    // The empty path is tested first, so setController is never called with it; either failure is
    // logged and the card stays usable without the motion.
    if (path.empty() || !animator->setController(path)) {
        if (Logx::isActive()) Logx::error("Failed load the drop animator of parts card {0}", m_itemId);
    }
}

void UIPartsData::setNew(bool isNew) {
    if (engine::GameObject* mark = m_new.get()) mark->setActive(isNew);
}

void UIPartsData::setPartsName(int32_t itemId, int32_t nameId) {
    std::string name = StringHelper::get(nameId);
    // In debug mode the id follows the name without a space, as in "Name(123)".
    if (DebugSettings::instance().isDebug()) name += "(" + std::to_string(itemId) + ")";
    setText(m_partsName, name);
}

void UIPartsData::setPartsType(int32_t partsType) {
    item_sprites::set(m_partsType.get(), GameResourceHelper::getPartsSpriteId(static_cast<eParts>(partsType)), false);
}

void UIPartsData::setPartsIcon(int32_t iconId) { item_sprites::set(m_partsIcon.get(), iconId, true); }

// ---------------------------------------------------------------- currency card

engine::GameObject* UICurrencyData::itemIcon() const {
    engine::Image* icon = m_itemIcon.get();
    return icon ? icon->gameObject() : nullptr;
}

void UICurrencyData::initialize(const Data& data) {
    const int32_t itemId = data.localItem ? data.localItem->id() : 0;
    const ItemRow* row = item_rows::item(itemId);
    if (!row) {
        logMissingItem("currency card", itemId);
        m_buyCount.setActive(false);
        return;
    }
    setText(m_itemName, StringHelper::get(row->nameId()));
    // The picture is chosen by the currency kind in the row's subtype, not by the row's own big
    // sprite id as on the plain card.
    item_sprites::set(m_itemIcon.get(), GameResourceHelper::getCurrencySpriteId(static_cast<eCurrency>(row->subType()), true), false);
    setItemCardBuyCounts(m_buyCount, data.buyCounts);
}

// ---------------------------------------------------------------- plain card

void UINormalData::initialize(const Data& data) {
    m_itemId = data.itemId;
    const ItemRow* row = item_rows::item(m_itemId);
    if (!row) {
        logMissingItem("item card", m_itemId);
        m_buyCount.setActive(false);
        return;
    }
    setText(m_name, StringHelper::get(row->nameId()));
    item_sprites::set(m_icon.get(), row->bigSpriteId(), true);
    setItemCardBuyCounts(m_buyCount, data.buyCounts);
}

// ---------------------------------------------------------------- token card

void UITokenData::initialize(int32_t itemCount, bool isShowTip) {
    if (engine::Text* count = m_itemCount.get()) count->setText(StringHelper::toX(static_cast<int64_t>(itemCount)));
    if (isShowTip) UIGameToastMsg::create("common_changed_token_tip");
    // The running shine is stopped first, otherwise two routines would write the same mask padding
    // and particle alpha. The new one starts only while the object is active in the hierarchy; the
    // count is set either way.
    if (m_coShine.isRunning()) stopRoutine(m_coShine);
    m_coShine = {};
    if (gameObject()->activeInHierarchy()) m_coShine = startRoutine(coShine());
}

engine::Routine UITokenData::coShine() {
    const auto nextFrame = engine::wait::nextFrame();
    // A completed run leaves the alpha at 0, so it has to be raised again before the next shine.
    if (engine::ParticleSystem* particle = m_effectParticle.get()) particle->startColor.a = 1.0f;
    auto* rect = gameObject()->getComponent<engine::RectTransform>();
    const float w = rect ? rect->rect().width : 0.0f;
    const float hw = w * 0.5f;
    engine::Transform* parent = transform()->parent();
    // The mask padding is scaled by the parent's x scale, while the shine's position below uses
    // the unscaled width. With width 200 and parent scale 1.5, rw is 300 and hw is 100.
    const float rw = w * (parent ? parent->localScale().x : 1.0f);
    engine::RectMask* mask = m_mask.get();
    // Only the third padding component is animated; the other three are written back as found
    // here. A run stopped halfway therefore does no harm, as its leftover third value is not
    // reused.
    const engine::Vector4 kept = mask ? mask->padding() : engine::Vector4(0.0f);
    const engine::Ref<engine::RectMask> maskRef = m_mask;
    const engine::Ref<engine::GameObject> effect = m_effect;
    // Takes the progress t from 0 to 1. With rw 300 and hw 100, t = 0.25 gives a padding of 225
    // and a shine position of -50; t = 1 gives 0 and 100. Both Refs are resolved on every call
    // because the objects may go away between frames.
    const auto reveal = [&](float t) {
        if (engine::RectMask* m = maskRef.get()) m->setPadding({kept.x, kept.y, rw * (1.0f - t), kept.w});
        if (engine::GameObject* e = effect.get()) {
            if (auto* er = e->getComponent<engine::RectTransform>()) er->setAnchoredPosition({t * 2.0f * hw - hw, 0.0f});
        }
    };
    // Uncovered from the left edge to the right one, the shine sweeping along.
    float elapsed = 0.0f;
    // Covers the content before the first wait, so it does not appear uncovered for a frame.
    reveal(0.0f);
    while (elapsed < kRevealSeconds) {
        co_await nextFrame;
        elapsed += KorvaneHelper::TimeHelper::deltaTime();
        // The clamp makes the last step land exactly on 1 even when a long frame overshoots,
        // leaving no padding behind.
        reveal(std::clamp(elapsed / kRevealSeconds, 0.0f, 1.0f));
    }
    // Then the shine's particles fade out.
    elapsed = 0.0f;
    while (elapsed < kFadeSeconds) {
        co_await nextFrame;
        elapsed += KorvaneHelper::TimeHelper::deltaTime();
        if (engine::ParticleSystem* particle = m_effectParticle.get()) {
            particle->startColor.a = 1.0f - std::clamp(elapsed / kFadeSeconds, 0.0f, 1.0f);
        }
    }
    // Clears the handle once the routine has run through, so initialize has nothing to stop next
    // time.
    m_coShine = {};
}

// ---------------------------------------------------------------- reward line

void UIItemData::initializeReward(int32_t itemRewardId) {
    GameTableHelper* tables = GameTableHelper::instance();
    const ItemRewardTable* table = tables ? tables->getTable<ItemRewardTable>(eTable::ItemReward) : nullptr;
    if (!table || !table->existRow(itemRewardId)) {
        if (Logx::isActive()) Logx::error("Failed show reward: no item reward row {0}", itemRewardId);
        return;
    }
    setItem(*table->getRow(itemRewardId));
}

void UIItemData::setItem(const ItemRewardRow& itemRewardRow) { setItem(itemRewardRow.itemId(), itemRewardRow.itemCount()); }

void UIItemData::setItem(int32_t itemId, int64_t itemCount) {
    // Stored before the lookup, so the count is updated even when the row is missing and the texts
    // stay unchanged.
    m_count = itemCount;
    const ItemRow* row = item_rows::item(itemId);
    if (!row) {
        logMissingItem("reward line", itemId);
        return;
    }
    setText(m_name, StringHelper::get(row->nameId()));
    item_sprites::set(m_icon.get(), row->bigSpriteId(), false);
    setText(m_countText, StringHelper::toX(itemCount));
    item_sprites::set(m_type.get(), GameResourceHelper::getItemSpriteId(row->mainType(), row->subType()), false);
}

// Reads back the displayed text instead of looking the name up again; empty when the line has no
// name text.
std::string UIItemData::getName() const {
    const engine::Text* name = m_name.get();
    return name ? name->text() : std::string();
}

// ---------------------------------------------------------------- car label

void UICarInfo::initialize(const LocalCar& car, const CarRow& carRow) {
    setText(m_carName, StringHelper::get(car.nameId()));
    item_sprites::set(m_carType.get(), GameResourceHelper::getCarTypeSpriteId(carRow.carType()), false);
}

// ---------------------------------------------------------------- currency counter

void UICurrencyValue::awake() {
    UIValue::awake();
    // Registers the bare pointer, so onDestroy must take it out again; it does so before the base
    // class is torn down.
    CurrencyValueBroadcaster::instance()->regist(this);
}

void UICurrencyValue::onDestroy() {
    CurrencyValueBroadcaster::instance()->unregist(this);
    UIValue::onDestroy();
}

void UICurrencyValue::setAmount(int64_t value, bool isAnimation) {
    // Raising the serial also cancels amounts still on their way: their landAmount no longer
    // matches and is ignored.
    ++m_amountSerial;
    setValue(value, true, isAnimation, nullptr);
}

// Changes nothing on screen; it only hands out the serial that the caller must pass to landAmount
// later. If two calls return 4 and 5, landing 4 is dropped and landing 5 is shown, in whichever
// order they arrive.
uint64_t UICurrencyValue::giveAmount(int64_t) { return ++m_amountSerial; }

void UICurrencyValue::landAmount(uint64_t serial, int64_t value) {
    // A newer amount given since wins; the counter never goes back to an older one.
    if (serial != m_amountSerial) return;
    setValue(value, true, true, nullptr);
}
