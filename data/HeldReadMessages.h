#pragma once
// The messages of one read of outside data (a settings asset, a table asset), held back so that
// the code that asked for the read can report them as its own:
//
//   std::vector<std::string> errors;
//   {
//       const HeldReadMessages held;
//       record = JsonHelper::fromJson<GameSettings>(text);
//       errors = held.errors();
//   }
//   if (!record) engine::Log::error("Failed to read settings ...: " + join(errors));
//
// While it lives, the game's logger is open at least to errors, so every reader says why it
// failed also in a release run (where the logger is off), and everything logged is kept here
// instead of reaching the console or the log listeners. The logger's level is put back when it
// ends. Main thread only.

#include "foundation/Logx.h"

#include "engine/core/Log.h"

#include <string>
#include <vector>

class HeldReadMessages {
public:
    HeldReadMessages();
    ~HeldReadMessages();
    HeldReadMessages(const HeldReadMessages&) = delete;
    HeldReadMessages& operator=(const HeldReadMessages&) = delete;

    // Whether the logger was on before: what the readers logged would have been shown.
    bool wasLoggerActive() const { return m_level != KorvaneHelper::Logx::eLevel::Off; }
    // Everything logged so far, in order.
    const std::vector<engine::LogCapture::Entry>& entries() const { return m_capture.entries(); }
    // The texts of the errors and exceptions logged so far, in order.
    std::vector<std::string> errors() const;

private:
    engine::LogCapture m_capture;
    KorvaneHelper::Logx::eLevel m_level;
};

// Whether a message of this severity is a failure (an error or an exception).
inline bool isFailure(engine::LogType type) {
    return type == engine::LogType::Error || type == engine::LogType::Exception;
}
