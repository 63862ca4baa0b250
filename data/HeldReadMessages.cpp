/*
 * Opens the logger at least to errors for the object's lifetime and picks the failures out of what
 * was captured.
 */
#include "data/HeldReadMessages.h"

using KorvaneHelper::Logx;

HeldReadMessages::HeldReadMessages() : m_level(Logx::level()) {
    // A more verbose level stays as it is; only a lower one is raised.
    if (m_level < Logx::eLevel::Error) Logx::setLevel(Logx::eLevel::Error);
}

HeldReadMessages::~HeldReadMessages() { Logx::setLevel(m_level); }

std::vector<std::string> HeldReadMessages::errors() const {
    std::vector<std::string> texts;
    for (const engine::LogCapture::Entry& entry : m_capture.entries()) {
        if (isFailure(entry.type)) texts.push_back(entry.text);
    }
    return texts;
}
