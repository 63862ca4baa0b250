/*
 * Fills a window with a featured app and a list of others, and builds the templates for both.
 * initialize picks the quit or the cross-app objects and asks the manager for data; onAppData then
 * fills the texts, makes the hidden entries and only afterwards asks for the icons. An icon that
 * arrives raises m_index, and when that equals m_total setIconSprite shows both blocks.
 * m_generation ties the data and icon callbacks to their request, so answers to an earlier request
 * or for a closed window are dropped.
 */
#include "ui/common/UIPortraitController.h"

#include "ui/common/GameUIHelper.h"
#include "ui/common/GameUITemplateRegistry.h"
#include "ui/common/GameWindowRecords.h"

#include "ui/kit/UITemplates.h"

#include "data/eResource.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/platform/services/DeviceBridge.h"
#include "engine/render/Texture.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using CrossApp::CrossAppManager;
using KorvaneHelper::Logx;

namespace {

void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.get()) g->setActive(on);
}

}  // namespace

void UIPortraitController::initialize(KorvaneHelper::UIWidgetData& data) {
    UIGameWindow::initialize(data);
    // A record of another type gives a null pointer here, which counts as not quitting.
    const auto* record = dynamic_cast<const UIPortraitControllerData*>(&data);
    setQuitOrNot(record && record->isQuit);
    RequestAppData();
    onLog = [this](CrossApp::Log log, const std::string& text) { OnLog(log, text); };
}

void UIPortraitController::setQuitOrNot(bool isQuit) {
    for (auto& go : m_quitObjects) show(go, isQuit);
    for (auto& go : m_crossAppObjects) show(go, !isQuit);
}

// Puts the window back into its waiting state and starts a new request. The roots are hidden and
// the counters cleared before the manager is looked up, because without one onAppData runs at
// once, inside this call.
void UIPortraitController::RequestAppData() {
    show(mainRoot, false);
    show(normalRoot, false);
    show(noNetwork, false);
    if (engine::Image* icon = mainIcon.get()) icon->setColor({0.0f, 0.0f, 0.0f, 1.0f});
    // Raised before the request, so that callbacks still under way from the previous one no longer
    // match.
    ++m_generation;
    m_answered = false;
    m_iconsOutstanding = 0;
    CrossAppManager* manager = CrossAppManager::isNullInstance() ? nullptr : CrossAppManager::instance();
    if (!manager) {
        onAppData(false);
        return;
    }
    engine::Ref<UIPortraitController> self(this);
    const int32_t generation = m_generation;
    // The answer may come after the window is gone or has asked again, so the reference and the
    // generation are both checked.
    manager->RequestAppData([self, generation](bool success) {
        UIPortraitController* window = self.get();
        if (window && window->m_generation == generation) window->onAppData(success);
    });
}

// Asks for one icon and keeps count of it. The count goes up before the request, since the answer
// may come inside the call, and down before arrived runs, whether the icon loaded or not.
void UIPortraitController::requestIcon(CrossAppManager* manager, const std::string& icon, const std::string& localFile,
                                       std::function<void(bool, std::shared_ptr<engine::Texture>)> arrived) {
    ++m_iconsOutstanding;
    engine::Ref<UIPortraitController> self(this);
    const int32_t generation = m_generation;
    auto done = [self, generation, arrived = std::move(arrived)](bool success, std::shared_ptr<engine::Texture> texture) {
        UIPortraitController* window = self.get();
        // A late answer leaves the count alone: after a new RequestAppData it belongs to that
        // request, and taking one off here would make the window seem settled too early.
        if (!window || window->m_generation != generation) return;
        --window->m_iconsOutstanding;
        if (arrived) arrived(success, std::move(texture));
    };
    // A local build asks by file name, the others by the icon string.
    if (manager->buildType() == CrossAppManager::BuildType::Local) {
        manager->RequestLocalImage(localFile, done);
    } else {
        manager->RequestImage(icon, done);
    }
}

// Handles the answer in two passes: the first makes the entries and settles m_total, the second
// requests the icons. A failed request, a missing manager or missing data ends in the no-network
// object with no icon outstanding, so isSettled is true at once.
void UIPortraitController::onAppData(bool success) {
    CrossAppManager* manager = CrossAppManager::isNullInstance() ? nullptr : CrossAppManager::instance();
    if (!success || !manager || !manager->appData) {
        show(noNetwork, true);
        m_answered = true;
        if (onLog) onLog(CrossApp::Log::Request, "fail");
        return;
    }
    const CrossApp::AppData& data = *manager->appData;
    if (engine::Text* t = mainTitle.get()) t->setText(data.mainData.title);
    if (engine::Text* t = mainDesc.get()) t->setText(data.mainData.desc);
    engine::Ref<UIPortraitController> self(this);
    if (engine::Button* b = mainBtn.get()) {
        // Earlier handlers are removed, or a second answer would leave two of them on one click.
        b->removeAllOnClick();
        const std::string package = data.mainData.package;
        b->addOnClick([self, package] {
            if (UIPortraitController* w = self.get()) w->OnMainClick(package);
        });
    }
    m_index = 0;
    // The number of icons to wait for: the listed apps and the featured one. With four listed, one
    // of them this app itself, it starts at 5 and drops to 4 in the loop below.
    m_total = static_cast<int32_t>(data.normalDatas.size()) + 1;

    // Copies: an arrival may come at once, inside the calls below.
    const CrossApp::MainData featured = data.mainData;
    const std::vector<CrossApp::NormalData> listed = data.normalDatas;

    if (engine::GameObject* parent = listParent.get()) {
        // The loop runs over a copy, as destroying a child changes the parent's own list.
        const std::vector<engine::Transform*> children = parent->transform()->children();
        for (engine::Transform* child : children) {
            // Only list entries go, and at once, so that entries() does not find old ones beside
            // the new.
            if (child->gameObject()->getComponent<CrossApp::UINormalData>()) engine::destroyImmediate(child->gameObject());
        }
    }
    const std::string own = engine::DeviceBridge::instance().packageName();
    struct Pending {
        engine::Ref<CrossApp::UINormalData> entry;
        std::string icon;
        std::string localFile;
    };
    // Icon requests wait here until the loop has ended. Were they made earlier and answered at
    // once, with this app listed second of two, m_index would reach 2 while m_total was still 3;
    // m_total would then drop to 2 with no icon left to make the match.
    std::vector<Pending> pending;
    for (const CrossApp::NormalData& app : listed) {
        if (app.package == own) {
            --m_total;
            continue;
        }
        engine::GameObject* parent = listParent.get();
        auto* entry = engine::instantiate<CrossApp::UINormalData>(appDataPrefab, parent ? parent->transform() : nullptr);
        // An entry that cannot be made will not ask for an icon, so it leaves the total too.
        if (!entry) {
            --m_total;
            continue;
        }
        // Hidden until its own icon arrives; an entry whose icon fails stays hidden.
        entry->gameObject()->setActive(false);
        entry->package = app.package;
        show(entry->newUpdate, app.newUpdate);
        // Exactly one of these two badges is switched on, as they share the same place in the
        // template.
        show(entry->installed, app.m_installed);
        show(entry->download, !app.m_installed);
        if (engine::Text* t = entry->title.get()) t->setText(app.title);
        if (engine::Button* b = entry->clickBtn.get()) {
            b->removeAllOnClick();
            const std::string package = app.package;
            b->addOnClick([self, package] {
                if (UIPortraitController* w = self.get()) w->OnNormalClick(package);
            });
        }
        pending.push_back({engine::Ref<CrossApp::UINormalData>(entry), app.icon, app.iconLocalFileName});
    }
    m_answered = true;
    // m_index counts arrivals, not list positions, so the icons may come in any order. A failed
    // icon does not raise it, and the two blocks then stay hidden although isSettled can become
    // true.
    requestIcon(manager, featured.icon, featured.iconLocalFileName, [self](bool ok, std::shared_ptr<engine::Texture> texture) {
        UIPortraitController* w = self.get();
        if (!w || !ok || !w->mainIcon) return;
        w->setIconSprite(w->mainIcon.get(), std::move(texture), ++w->m_index, w->m_total);
    });
    for (const Pending& p : pending) {
        engine::Ref<CrossApp::UINormalData> entry = p.entry;
        requestIcon(manager, p.icon, p.localFile, [self, entry](bool ok, std::shared_ptr<engine::Texture> texture) {
            UIPortraitController* w = self.get();
            CrossApp::UINormalData* e = entry.get();
            if (!w || !ok || !e) return;
            e->gameObject()->setActive(true);
            w->setIconSprite(e->Icon.get(), std::move(texture), ++w->m_index, w->m_total);
        });
    }
    if (onLog) onLog(CrossApp::Log::Request, "success");
}

// Shows one icon and checks whether it was the last one expected. Without an image the arrival
// still counts. White undoes the black that RequestAppData and the templates give an icon while it
// waits.
void UIPortraitController::setIconSprite(engine::Image* image, std::shared_ptr<engine::Texture> texture, int32_t index, int32_t total) {
    if (image) {
        image->setTexture(std::move(texture));
        image->setColor({1.0f, 1.0f, 1.0f, 1.0f});
    }
    if (index == total) {
        show(mainRoot, true);
        show(normalRoot, true);
    }
}

// Reads the entries from the list's children rather than from a stored list, without testing
// whether they are shown; empty without a list parent.
std::vector<CrossApp::UINormalData*> UIPortraitController::entries() const {
    std::vector<CrossApp::UINormalData*> out;
    if (engine::GameObject* parent = listParent.get()) {
        for (engine::Transform* child : parent->transform()->children()) {
            if (auto* e = child->gameObject()->getComponent<CrossApp::UINormalData>()) out.push_back(e);
        }
    }
    return out;
}

void UIPortraitController::onQuit() { engine::Application::quit(); }

void UIPortraitController::onClose() {
    if (!CrossAppManager::isNullInstance()) CrossAppManager::instance()->stopRequestData();
    // Data and icon callbacks that still come after the stop no longer match and do nothing.
    ++m_generation;
    UIGameWindow::onClose();
}

void UIPortraitController::OnMainClick(const std::string& package) {
    CrossAppManager* manager = CrossAppManager::isNullInstance() ? nullptr : CrossAppManager::instance();
    if (!manager) return;
    // The featured app may be this one; it then goes to StartStore instead of being started, and
    // nothing is logged.
    if (package == engine::DeviceBridge::instance().packageName()) {
        manager->StartStore(package);
        return;
    }
    bool installed = false;
    // The kind of log is chosen from installed, so this call has to come first.
    manager->StartApp(package, installed);
    if (onLog) onLog(installed ? CrossApp::Log::ClickMI : CrossApp::Log::ClickMG, package);
}

// There is no store branch as in OnMainClick: onAppData leaves this app out of the list, so no
// entry carries its package.
void UIPortraitController::OnNormalClick(const std::string& package) {
    CrossAppManager* manager = CrossAppManager::isNullInstance() ? nullptr : CrossAppManager::instance();
    if (!manager) return;
    bool installed = false;
    manager->StartApp(package, installed);
    if (onLog) onLog(installed ? CrossApp::Log::ClickNI : CrossApp::Log::ClickNG, package);
}

// ---------------------------------------------------------------- templates

namespace {

// Adds a rect when the object has none, so that box can size whatever it creates.
engine::RectTransform* rectOf(engine::GameObject* go) {
    auto* rt = go->getComponent<engine::RectTransform>();
    return rt ? rt : go->addComponent<engine::RectTransform>();
}

engine::GameObject* box(const char* name, engine::Transform* parent, engine::Vector2 size, engine::Vector2 at) {
    engine::GameObject* go = engine::GameObject::create(name, parent);
    engine::RectTransform* rt = rectOf(go);
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(at);
    return go;
}

engine::Image* picture(engine::GameObject* go, const engine::Color& colour) {
    auto* img = go->addComponent<engine::Image>();
    img->setColor(colour);
    return img;
}

engine::Text* words(const char* name, engine::Transform* parent, engine::Vector2 size, engine::Vector2 at, int fontSize,
                    const std::string& text = {}) {
    engine::GameObject* go = box(name, parent, size, at);
    auto* t = go->addComponent<engine::Text>();
    t->setFontSize(fontSize);
    t->setAlignment(engine::TextAnchor::MiddleCenter);
    t->setColor({1.0f, 1.0f, 1.0f, 1.0f});
    // Labels take no pointer hits, so one lying over a button does not catch its clicks.
    t->setRaycastTarget(false);
    t->setText(text);
    return t;
}

engine::Button* button(const char* name, engine::Transform* parent, engine::Vector2 size, engine::Vector2 at, const engine::Color& colour,
                       const std::string& text) {
    engine::GameObject* go = box(name, parent, size, at);
    picture(go, colour);
    auto* b = go->addComponent<engine::Button>();
    words("Label", go->transform(), size, {0.0f, 0.0f}, 14, text);
    return b;
}

// Builds one list entry and stores its parts in the UINormalData fields that onAppData later
// fills. The component sits on the root, where onAppData and entries() look for it to tell entries
// from other children.
engine::GameObject* buildEntry(engine::Transform* parent) {
    engine::GameObject* root = box("UINormalData", parent, {300.0f, 56.0f}, {0.0f, 0.0f});
    picture(root, {0.2f, 0.25f, 0.4f, 1.0f});
    auto* entry = root->addComponent<CrossApp::UINormalData>();
    entry->clickBtn = root->addComponent<engine::Button>();
    engine::GameObject* icon = box("Icon", root->transform(), {48.0f, 48.0f}, {-120.0f, 0.0f});
    entry->Icon = picture(icon, {0.0f, 0.0f, 0.0f, 1.0f});
    entry->title = words("Title", root->transform(), {160.0f, 24.0f}, {-10.0f, 0.0f}, 14);
    engine::GameObject* download = box("Download", root->transform(), {60.0f, 22.0f}, {110.0f, 0.0f});
    picture(download, {0.2f, 0.6f, 0.9f, 1.0f});
    words("Label", download->transform(), {60.0f, 22.0f}, {0.0f, 0.0f}, 11, "GET");
    entry->download = download;
    engine::GameObject* installed = box("Installed", root->transform(), {60.0f, 22.0f}, {110.0f, 0.0f});
    picture(installed, {0.3f, 0.7f, 0.3f, 1.0f});
    words("Label", installed->transform(), {60.0f, 22.0f}, {0.0f, 0.0f}, 11, "PLAY");
    entry->installed = installed;
    engine::GameObject* mark = box("NewUpdate", root->transform(), {40.0f, 16.0f}, {-120.0f, 22.0f});
    picture(mark, {0.95f, 0.3f, 0.3f, 1.0f});
    words("Label", mark->transform(), {40.0f, 16.0f}, {0.0f, 0.0f}, 10, "NEW");
    entry->newUpdate = mark;
    return root;
}

// Builds the window's contents under the Content object and fills the controller's fields; without
// either it builds nothing. What shows is left to initialize, through setQuitOrNot and
// RequestAppData.
void buildWindow(engine::GameObject& root) {
    auto* window = root.getComponent<UIPortraitController>();
    engine::Transform* content = root.transform()->find("Content");
    if (!window || !content) return;
    engine::GameObject* crossApp = box("CrossApp", content, {340.0f, 330.0f}, {0.0f, 0.0f});
    // One parent stands for the whole block, so switching it hides everything below it, whatever
    // the state of the roots inside.
    window->m_crossAppObjects.emplace_back(crossApp);
    words("Heading", crossApp->transform(), {300.0f, 24.0f}, {0.0f, 150.0f}, 16, "More games");

    engine::GameObject* main = box("Main", crossApp->transform(), {320.0f, 96.0f}, {0.0f, 84.0f});
    picture(main, {0.25f, 0.3f, 0.5f, 1.0f});
    window->mainRoot = main;
    window->mainBtn = main->addComponent<engine::Button>();
    window->mainIcon = picture(box("Icon", main->transform(), {80.0f, 80.0f}, {-110.0f, 0.0f}), {0.0f, 0.0f, 0.0f, 1.0f});
    window->mainTitle = words("Title", main->transform(), {190.0f, 24.0f}, {50.0f, 22.0f}, 16);
    window->mainDesc = words("Desc", main->transform(), {190.0f, 40.0f}, {50.0f, -16.0f}, 12);

    engine::GameObject* normal = box("Normal", crossApp->transform(), {320.0f, 190.0f}, {0.0f, -65.0f});
    window->normalRoot = normal;
    window->m_scrollRect = normal;
    engine::GameObject* list = box("List", normal->transform(), {320.0f, 190.0f}, {0.0f, 0.0f});
    auto* column = list->addComponent<engine::VerticalLayoutGroup>();
    // Entries are 56 high, so three of them with two gaps take 180 of the list's 190.
    column->spacing = 6.0f;
    column->childForceExpandWidth = false;
    column->childForceExpandHeight = false;
    column->childAlignment = engine::TextAnchor::UpperCenter;
    window->listParent = list;

    engine::GameObject* noNetwork = box("NoNetwork", crossApp->transform(), {300.0f, 40.0f}, {0.0f, 0.0f});
    words("Label", noNetwork->transform(), {300.0f, 40.0f}, {0.0f, 0.0f}, 16, "No network");
    window->noNetwork = noNetwork;

    engine::GameObject* quit = box("Quit", content, {340.0f, 60.0f}, {0.0f, 0.0f});
    window->m_quitObjects.emplace_back(quit);
    words("Goodbye", quit->transform(), {200.0f, 24.0f}, {0.0f, 20.0f}, 14, "See you soon");
    engine::Button* quitButton = button("QuitButton", quit->transform(), {120.0f, 30.0f}, {0.0f, -12.0f}, {0.8f, 0.3f, 0.3f, 1.0f}, "Quit");
    window->quitButton = quitButton;
    // The handlers hold a reference and test it, so a click after the window is gone does nothing.
    engine::Ref<UIPortraitController> self(window);
    quitButton->addOnClick([self] {
        if (UIPortraitController* w = self.get()) w->onQuit();
    });
    // A child of Content and in neither group, so setQuitOrNot leaves it showing in both forms.
    engine::Button* close = button("CloseButton", content, {28.0f, 28.0f}, {150.0f, 150.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, "X");
    close->addOnClick([self] {
        if (UIPortraitController* w = self.get()) w->onClose();
    });
}

}  // namespace

void registerMoreGamesTemplates() {
    // The path appDataPrefab has by default. It is registered first, so the entry template exists
    // even when the window has no path.
    engine::Templates::add(UIPortraitController::kEntryPath, engine::TemplateBuilder(buildEntry));
    const std::string path = GameUIHelper::getResourcePath(static_cast<int32_t>(eResource::UIMoreGamesWindow));
    if (path.empty()) {
        if (Logx::isActive()) Logx::error("Failed regist template, no path for resource {0}", static_cast<int32_t>(eResource::UIMoreGamesWindow));
        return;
    }
    KorvaneHelper::UIWindowTemplate(path).colour({0.12f, 0.14f, 0.24f, 0.97f}).then(buildWindow).regist<UIPortraitController>();
}
