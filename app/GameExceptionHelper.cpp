#include "app/GameExceptionHelper.h"

#include "engine/core/Log.h"

void GameExceptionHelper::openSendMailMsgBox(const std::string& condition, const std::string& /*stackTrace*/) {
    m_shownCondition = condition;
    engine::Log::info("crash box: " + condition);
    quitApplication();
}

void GameExceptionHelper::openEditorMsgBox(const std::string& condition, const std::string& stackTrace) {
    openSendMailMsgBox(condition, stackTrace);
}
