/*
 * Runs one cloud save, load or time query for the command line and turns its outcome into a
 * printed line and an exit code. start() creates the cloud object and passes it a callback; the
 * callback fills a State that isDone(), isOverdue(), line() and exitCode() read, so the caller
 * runs frames until an answer is there.
 */
#include "app/CloudCommand.h"

#include "data/GameSettings.h"

using KorvaneHelper::SocialCloud;

std::optional<CloudCommand::eOperation> CloudCommand::parse(std::string_view text) {
    if (text == "save") return eOperation::Save;
    if (text == "load") return eOperation::Load;
    if (text == "time") return eOperation::Time;
    return std::nullopt;
}

void CloudCommand::start() {
    if (m_cloud) return;
    m_startedAt = std::chrono::steady_clock::now();
    m_cloud = SocialCloud::create();
    m_cloud->initialize(GameSettings::instance().m_app.cloudFileName);
    // The callbacks hold the state and not `this`, so an answer that comes after the command is
    // gone still writes to live memory.
    std::shared_ptr<State> state = m_state;
    const auto onResult = [state](SocialCloud::eResult result) {
        state->done = true;
        state->success = result == SocialCloud::eResult::SUCCESS;
        state->answer = SocialCloud::resultName(result);
    };
    switch (m_operation) {
        case eOperation::Save: m_cloud->save(onResult); break;
        case eOperation::Load: m_cloud->load(onResult); break;
        case eOperation::Time:
            m_cloud->getSavedDataTime([state](std::optional<std::string> time) {
                state->done = true;
                // No time and an empty time both count as failure: the answer is "none" and the
                // exit code 1.
                state->success = time && !time->empty();
                state->answer = state->success ? *time : "none";
            });
            break;
    }
}

std::string CloudCommand::line() const {
    const char* name = m_operation == eOperation::Save ? "save" : m_operation == eOperation::Load ? "load" : "time";
    return std::string("cloud ") + name + ": " + (m_state->done ? m_state->answer : std::string("no answer"));
}

bool CloudCommand::isOverdue() const {
    return m_cloud && !m_state->done && std::chrono::steady_clock::now() - m_startedAt > std::chrono::seconds(kAnswerBound);
}
