/*
 * Forwards both boxes to the game's UI facade and answers true only when a facade exists and
 * returned a box, so false tells the caller that no box will run its callbacks.
 */
#include "ui/common/GameServicesUi.h"

#include "ui/common/GameUIHelper.h"

bool GameServicesUi::openOkCancelMsgBox(const std::string& title, const std::string& body, std::function<void()> ok,
                                        std::function<void()> cancel) {
    GameUIHelper* ui = GameUIHelper::getInstance();
    return ui && ui->openOkCancelMsgBox(title, body, std::move(ok), std::move(cancel)) != nullptr;
}

bool GameServicesUi::openCenterMsgBox(const std::string& title, const std::string& body, std::function<void()> ok) {
    GameUIHelper* ui = GameUIHelper::getInstance();
    return ui && ui->openCenterMsgBox(title, body, std::move(ok)) != nullptr;
}
