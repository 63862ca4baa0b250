#pragma once
// Small platform calls of the screens that the platform services answer later: opening a link,
// the application's version, and the race cars' sound switch. Each has a logging stand-in until
// the app installs the real one.
//
//   GameLinks::open(settings.m_app.privacyUrl);
//   if (IRaceCarSfxSwitch* cars = IRaceCarSfxSwitch::current()) cars->setCarSfxOn(false);

#include <functional>
#include <string>

// The version the option window shows ("Ver {0}").
inline constexpr const char* kApplicationVersion = "1.0.0";

class GameLinks {
public:
    using Opener = std::function<void(const std::string& url)>;
    // Opens the link with the installed opener; the stand-in traces "open URL {0}". An empty link
    // is logged as an error and opens nothing.
    static void open(const std::string& url);
    // Installs the opener (empty: back to the stand-in).
    static void set(Opener opener);

private:
    static inline Opener s_opener;
};

// The race roster's switch of every racing car's engine sound; registered by the roster while a
// race exists, none outside a race.
class IRaceCarSfxSwitch {
public:
    virtual ~IRaceCarSfxSwitch() = default;
    virtual void setCarSfxOn(bool isOn) = 0;

    static IRaceCarSfxSwitch* current() { return s_current; }
    // The roster registers itself when made and clears the registration (nullptr) when gone.
    static void regist(IRaceCarSfxSwitch* roster) { s_current = roster; }

private:
    static inline IRaceCarSfxSwitch* s_current = nullptr;
};
