/*
 * Runs one cooldown as a single coroutine, either a plain wait or a once-a-second countdown.
 * Starts pass through startCoolTimeCoroutine(), which ends the previous wait first, so two never
 * count together. Callables may stop or restart the listener from inside a report; each start or
 * stop therefore raises m_run, and a routine that finds the number changed leaves without touching
 * the newer state.
 */
#include "foundation/CoolTimeListener.h"

#include "foundation/CoroutineHelper.h"
#include "foundation/Logx.h"
#include "foundation/TimeHelper.h"

#include "engine/core/Clock.h"

namespace KorvaneHelper {

void CoolTimeListener::initialize(int64_t _id, int64_t _coolTime, int32_t _interval, bool _isLoop) {
    m_id = _id;
    m_coolTime = _coolTime;
    m_interval = _interval;
    m_isLoop = _isLoop;
    if (_coolTime > 0) startCoolTimeCoroutine(DateTime(_coolTime));
}

void CoolTimeListener::start(StartCall) {
    if (TimeHelper::isCoolTime(m_coolTime)) return;
    m_coolTime = TimeHelper::getCoolTime(m_interval);
    startCoolTimeCoroutine(DateTime(m_coolTime));
}

void CoolTimeListener::restart(int64_t coolTime) {
    m_coolTime = coolTime;
    // Needed for the idle case, which returns before startCoolTimeCoroutine() could stop the old
    // wait.
    stopCoolTimeCoroutine();
    if (coolTime <= 0) return;
    startCoolTimeCoroutine(DateTime(coolTime));
}

void CoolTimeListener::stop() {
    stopCoolTimeCoroutine();
    // Cleared before the end callables run, so one that calls start() does not find the old moment
    // still running and get ignored.
    m_coolTime = 0;
    callEnd();
}

void CoolTimeListener::regist(const RegistCallback& callback) {
    m_startCallback.add(callback.start);
    m_endCallback.add(callback.end);
    m_updateCallback.add(callback.update);
}

void CoolTimeListener::unregist(const RegistCallback& callback) {
    m_startCallback.remove(callback.start);
    m_endCallback.remove(callback.end);
    m_updateCallback.remove(callback.update);
}

void CoolTimeListener::startCoolTimeCoroutine(DateTime coolTimeDate) {
    stopCoolTimeCoroutine();
    // Read after the stop above has raised the number; a difference after the callables therefore
    // means that one of them stepped in.
    const uint32_t run = m_run;
    m_startCallback.invoke(m_id);
    // A start callable that stopped or restarted this listener has had the last word.
    if (run != m_run) return;
    // Chosen once per start, after the start callables: update callables registered later get no
    // reports until the next start, even when looping.
    const engine::RoutineHandle handle =
        startRoutine(m_updateCallback.empty() ? coEndCoolTime(coolTimeDate) : coUpdateCoolTime(coolTimeDate));
    // The routine can run callables inside startRoutine(), before m_coCoolTime holds its handle,
    // so a stop made there cannot reach it and it has to be stopped here.
    if (run != m_run) {
        // Its first report stopped or restarted this listener.
        stopRoutine(handle);
        return;
    }
    m_coCoolTime = handle;
}

void CoolTimeListener::stopCoolTimeCoroutine() {
    ++m_run;
    stopRoutine(m_coCoolTime);
    m_coCoolTime = {};
}

void CoolTimeListener::callEnd() {
    if (m_endCallback.empty()) return;
    Logx::trace("CoolTime end, id {0}", m_id);
    m_endCallback.invoke(m_id);
}

engine::Routine CoolTimeListener::coEndCoolTime(DateTime coolTimeDate) {
    const uint32_t run = m_run;
    for (;;) {
        // A moment already past gives a negative wait, which ends on the next frame.
        const double seconds =
            static_cast<double>(coolTimeDate.ticks() - engine::Clock::nowTicks()) / static_cast<double>(DateTime::kTicksPerSecond);
        co_await engine::wait::seconds(static_cast<float>(seconds));
        m_coolTime = 0;
        callEnd();
        if (run != m_run || !m_isLoop) co_return;
        m_coolTime = TimeHelper::getCoolTime(m_interval);
        coolTimeDate = DateTime(m_coolTime);
    }
}

engine::Routine CoolTimeListener::coUpdateCoolTime(DateTime coolTimeDate) {
    const uint32_t run = m_run;
    for (;;) {
        // The countdown's callback touches only this listener: a callable may stop this
        // routine while the countdown is inside its report.
        engine::Routine countdown = CoroutineHelper::coUpdateCoolTime(
            coolTimeDate, [this, run](bool isEnd, int32_t remainSecond) { onCountdown(run, isEnd, remainSecond); });
        co_await std::move(countdown);
        if (run != m_run || !m_isLoop) co_return;
        // onCountdown() has already set the next end moment in its end report.
        coolTimeDate = DateTime(m_coolTime);
    }
}

void CoolTimeListener::onCountdown(uint32_t run, bool isEnd, int32_t remainSecond) {
    if (run != m_run) return;
    if (!isEnd) {
        if (m_updateCallback.empty()) return;
        int32_t hours = 0;
        int32_t minutes = 0;
        int32_t seconds = 0;
        TimeHelper::secondToTime(remainSecond, hours, minutes, seconds);
        m_updateCallback.invoke(m_id, hours, minutes, seconds);
        return;
    }
    m_coolTime = 0;
    callEnd();
    if (run != m_run) return;
    if (m_isLoop) m_coolTime = TimeHelper::getCoolTime(m_interval);
}

void CoolTimeListener::Dispose(bool disposing) {
    Disposable::Dispose(disposing);
    if (disposing) stopCoolTimeCoroutine();
}

}  // namespace KorvaneHelper
