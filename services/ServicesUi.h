#pragma once
// What the platform services ask of the game's UI: the centre box and the OK/Cancel box, and
// the more-games window. The UI layer implements it (over GameUIHelper) and the app installs
// it at start-up; without one, a box cannot be shown and the caller goes on as documented
// beside it.

#include <functional>
#include <memory>
#include <string>

class ServicesUi {
public:
    virtual ~ServicesUi() = default;

    // The installed UI, or nullptr.
    static ServicesUi* instance();
    static void set(std::unique_ptr<ServicesUi> ui);
    static void reset();

    // False when no box could be shown (its callbacks then never run).
    virtual bool openOkCancelMsgBox(const std::string& title, const std::string& body, std::function<void()> ok,
                                    std::function<void()> cancel) = 0;
    virtual bool openCenterMsgBox(const std::string& title, const std::string& body, std::function<void()> ok) = 0;
};
