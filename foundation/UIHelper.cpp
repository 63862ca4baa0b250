#include "foundation/UIHelper.h"

#include <string_view>

namespace KorvaneHelper {

namespace {

engine::Canvas* findRootCanvas(std::string_view name) {
    for (engine::GameObject* root : engine::detail::rootObjects()) {
        if (root->name() != name) continue;
        if (engine::Canvas* canvas = root->getComponent<engine::Canvas>()) return canvas;
    }
    return nullptr;
}

}  // namespace

void UIHelper::initCanvas() {
    m_mainCanvas = findRootCanvas("MainCanvas");
    m_msgBoxCanvas = findRootCanvas("MsgBoxCanvas");
    engine::GameObject* camera = engine::GameObject::findWithTag("UICamera");
    if (!camera) camera = engine::GameObject::findWithTag("MainCamera");
    m_uiCamera = camera;
}

}  // namespace KorvaneHelper
