#pragma once
// `kart --cloud save|load|time`: once the start-up is through, one cloud operation through
// GoogleCloud on the saved game of the game settings; the line printed is the result code's
// name ("cloud save: SUCCESS"), for time the last save's description or "none".
//
//   CloudCommand command(CloudCommand::parse("save").value());
//   command.start();                     // after the start-up
//   while (!command.isDone()) runFrame();
//   std::cout << command.line() << "\n"; return command.exitCode();

#include "services/SocialCloud.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CloudCommand {
public:
    enum class eOperation { Save, Load, Time };

    static std::optional<eOperation> parse(std::string_view text);

    explicit CloudCommand(eOperation operation) : m_operation(operation) {}

    void start();
    bool isStarted() const { return static_cast<bool>(m_cloud); }
    bool isDone() const { return m_state->done; }
    // Started more than kAnswerBound seconds of real time ago without an answer.
    bool isOverdue() const;
    static constexpr int kAnswerBound = 30;
    // "cloud save: SUCCESS", "cloud time: Dec 05, 2026(8:04:09)", "cloud time: none".
    std::string line() const;
    // 0 for SUCCESS (or a time), else 1.
    int exitCode() const { return m_state->success ? 0 : 1; }

private:
    struct State {
        bool done = false;
        bool success = false;
        std::string answer;
    };
    eOperation m_operation;
    std::chrono::steady_clock::time_point m_startedAt;
    std::unique_ptr<KorvaneHelper::SocialCloud> m_cloud;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
