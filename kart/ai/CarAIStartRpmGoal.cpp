/*
 * Covers the race start in two ways: getResult draws a result from the difficulty row, while a
 * panel passed to initialize is played by a routine that works its pedal. The routine reads the
 * panel's needle at short random intervals and presses or releases the pedal around the perfect
 * area.
 */
#include "kart/ai/CarAIStartRpmGoal.h"
#include "kart/ai/IStartRpmPanel.h"
#include "kart/car/Car.h"
#include "data/AIBattleDifficultyTable.h"
#include "data/GameTableHelper.h"
#include "data/StartRpmTable.h"
#include "foundation/Logx.h"
#include "engine/core/Random.h"

#include <any>

using KorvaneHelper::Logx;

void CarAIStartRpmGoal::initialize(Car* car, const KorvaneHelper::Args& args) {
    CarAIGoal::initialize(car, args);
    if (args.empty()) return;
    // The pointer form of any_cast gives null on a mismatch instead of throwing. The stored type
    // must be exactly IStartRpmPanel*; a pointer to a derived panel class does not match.
    IStartRpmPanel* const* panel = std::any_cast<IStartRpmPanel*>(&args[0]);
    if (!panel || !*panel) {
        Logx::warn("CarAIStartRpmGoal: the argument is not a start-rpm panel");
        return;
    }
    m_uiStartRpm = *panel;
    m_uiStartRpm->setAI(true);
    if (m_car) m_coUIUpdate = m_car->startRoutine(coUIUpdate());
}

void CarAIStartRpmGoal::Dispose(bool disposing) {
    if (!disposing) return;
    if (m_car && m_coUIUpdate.isRunning()) m_car->stopRoutine(m_coUIUpdate);
    m_coUIUpdate = {};
    m_uiStartRpm = nullptr;
}

eStartRpmResult CarAIStartRpmGoal::getResult() const {
    const eStartRpmResult result = getDifficultyRow().getStartRpmResult();
    if (Logx::isActive()) Logx::trace("CarAIStartRpmGoal result {0}", static_cast<int32_t>(result));
    return result;
}

engine::Routine CarAIStartRpmGoal::coUIUpdate() {
    KorvaneHelper::fRange perfectArea;
    const int32_t rowId = m_uiStartRpm ? m_uiStartRpm->startRpmId() : 0;
    const auto* table = GameTableHelper::instance()->getTable<StartRpmTable>(eTable::StartRpm);
    if (const StartRpmRow* row = table && rowId > 0 && table->existRow(rowId) ? table->getRow(rowId) : nullptr) {
        perfectArea = row->perfectArea();
    } else {
        Logx::warn("CarAIStartRpmGoal: no start-rpm row {0}; its perfect area reads as 0", rowId);
    }
    bool isPedalDown = false;
    for (;;) {
        // A panel the race UI has taken down is not played any more.
        IStartRpmPanel* panel = m_uiStartRpm;
        // The stored pointer is compared with the installed panel before it is used, and again
        // after each wait, because the panel may have been taken down in between.
        if (!panel || IStartRpmPanel::current() != panel) co_return;
        float ratio = 0.0f;
        if (panel->getResult(ratio) != eStartRpmResult::Perfect) {
            // isPedalDown makes each press and release happen once per swing. With a perfect area
            // of 0.6 to 0.7, a ratio of 0.5 presses the pedal, 0.65 leaves it as it is and 0.75
            // releases it.
            if (ratio < perfectArea.start && !isPedalDown) {
                panel->stepOnAccel();
                isPedalDown = true;
            } else if (ratio > perfectArea.end && isPedalDown) {
                panel->stepOffAccel();
                isPedalDown = false;
            }
        }
        co_await engine::wait::seconds(engine::Random::range(0.0f, 0.1f));
    }
}
