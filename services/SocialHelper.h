#pragma once
// The sign-in service of the first scene: one media component per kind (eSocialMedia), each
// on a child object named after its class, and the login that keeps the pause box away while
// the platform's sign-in screen is up.
//
//   SocialHelper::instance()->login(eSocialMedia::Google, true, [](bool ok, std::string error) { ... });

#include "services/SocialMedia.h"

#include "foundation/MonoSingleton.h"
#include "foundation/SystemHelper.h"
#include "foundation/TypeName.h"

#include "engine/core/Builder.h"
#include "engine/core/Transform.h"

#include <map>
#include <memory>
#include <string>

KH_ENUM_LIST(KorvaneHelper::eSocialMedia, Editor, Google, Apple, Guest);

namespace KorvaneHelper {

class SocialHelper : public MonoSingleton<SocialHelper> {
public:
    // The game's default media.
    static constexpr eSocialMedia mediaType = eSocialMedia::Google;

    // Creates the Google media (once; start-up calls it).
    virtual void initialize();
    // Step 3 of the login: a missing media logs "Failed find media {0}" and calls back (false,
    // that text); otherwise the pause box is held back until the media answers.
    virtual void login(eSocialMedia type, bool isDownloadProfile, SocialMedia::LoginCallback callback);
    virtual void logout(eSocialMedia type);

    SocialMedia* getMedia(eSocialMedia type) const;
    bool isLoggedIn(eSocialMedia type) const;
    std::shared_ptr<const SocialUser> getUser(eSocialMedia type) const;
    void showLeaderboardUI();
    void showAchievementsUI();

    // A T component on a new child object named after T, stored under `type` and initialised;
    // a second media of one type logs "Duplicated SocialMedia {0}" and changes nothing.
    template <class T>
    T* createMedia(eSocialMedia type) {
        if (m_medias.count(type) != 0) {
            Logx::error("Duplicated SocialMedia {0}", SystemHelper::getEnumName(type));
            return nullptr;
        }
        std::string name = typeName<T>();
        if (const size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
        engine::GameObject* go = engine::Builder(name).build(transform());
        go->transform()->setLocalPosition({0.0f, 0.0f, 0.0f});
        T* media = go->addComponent<T>();
        m_medias[type] = engine::Ref<SocialMedia>(media);
        media->initialize();
        return media;
    }

protected:
    std::map<eSocialMedia, engine::Ref<SocialMedia>> m_medias;
};

}  // namespace KorvaneHelper
