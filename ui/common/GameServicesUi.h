#pragma once
// The platform services' boxes shown through the game's UI (GameUIHelper): the game's
// OK/Cancel box and centre box (1012). Installed by the app at start-up.

#include "services/ServicesUi.h"

class GameServicesUi : public ServicesUi {
public:
    bool openOkCancelMsgBox(const std::string& title, const std::string& body, std::function<void()> ok,
                            std::function<void()> cancel) override;
    bool openCenterMsgBox(const std::string& title, const std::string& body, std::function<void()> ok) override;
};
