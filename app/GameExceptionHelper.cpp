#include "app/GameExceptionHelper.h"

#include "ui/common/GameUIHelper.h"

#include "server/GameCloudData.h"
#include "server/GameServer.h"

#include "data/DebugSettings.h"
#include "data/StringHelper.h"

#include "engine/core/Log.h"

void GameExceptionHelper::openSendMailMsgBox(const std::string& condition, const std::string& stackTrace) {
    m_shownCondition = condition;
    engine::Log::info("crash box: " + condition);
    GameUIHelper* ui = GameUIHelper::getInstance();
    KorvaneHelper::UIMsgBox* box = nullptr;
    if (ui) {
        box = ui->openOkCancelMsgBox(
            StringHelper::get("common_information"), StringHelper::get("system_exception_msg"),
            [this, condition, stackTrace] {
                std::string data;
                GameServer* server = GameServer::getInstance();
                if (DebugSettings::instance().isDebug() && server) data = makeGameCloudDataParser(*server).getData();
                sendMail(condition, stackTrace, data);
                quitApplication();
            },
            [this] { quitApplication(); });
    }
    if (!box) quitApplication();
}

void GameExceptionHelper::openEditorMsgBox(const std::string& condition, const std::string& /*stackTrace*/) {
    m_shownCondition = condition;
    engine::Log::info("crash box: " + condition);
    GameUIHelper* ui = GameUIHelper::getInstance();
    KorvaneHelper::UIMsgBox* box = ui ? ui->openCenterMsgBox(StringHelper::get("common_information"),
                                                             StringHelper::get("system_exception_msg"), [this] { quitApplication(); })
                                      : nullptr;
    if (!box) quitApplication();
}
