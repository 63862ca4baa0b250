/*
 * Routes sign-in, sign-out and user queries to the media component registered for the requested
 * kind. initialize must run first, since it registers the Google media; before that the queries
 * answer false or null, login reports an error, and logout and the two screens do nothing.
 */
#include "services/SocialHelper.h"

#include "foundation/StringFormat.h"
#include "foundation/UIHelper.h"

namespace KorvaneHelper {

void SocialHelper::initialize() { createMedia<SocialGoogle>(eSocialMedia::Google); }

SocialMedia* SocialHelper::getMedia(eSocialMedia type) const {
    const auto it = m_medias.find(type);
    return it == m_medias.end() ? nullptr : it->second.get();
}

bool SocialHelper::isLoggedIn(eSocialMedia type) const {
    const SocialMedia* media = getMedia(type);
    return media && media->isLoggedIn();
}

// Null both when the media is missing and when it has no user stored yet.
std::shared_ptr<const SocialUser> SocialHelper::getUser(eSocialMedia type) const {
    const SocialMedia* media = getMedia(type);
    return media ? media->m_user : nullptr;
}

void SocialHelper::login(eSocialMedia type, bool isDownloadProfile, SocialMedia::LoginCallback callback) {
    SocialMedia* media = getMedia(type);
    if (!media) {
        const std::string text = StringFormat::format("Failed find media {0}", SystemHelper::getEnumName(type));
        Logx::error(text);
        if (callback) callback(false, text);
        return;
    }
    // The platform's sign-in screen sends the app to the background: no pause box for that.
    if (IUIHelper* ui = IUIHelper::current()) ui->isNotShowPauseMsg = true;
    // The UI is looked up again because it may have changed while the sign-in screen was up. The
    // flag is cleared before the caller hears the answer, whether the login succeeded or not.
    media->login(isDownloadProfile, [callback](bool success, std::string error) {
        if (IUIHelper* ui = IUIHelper::current()) ui->isNotShowPauseMsg = false;
        if (callback) callback(success, std::move(error));
    });
}

void SocialHelper::logout(eSocialMedia type) {
    if (SocialMedia* media = getMedia(type)) media->logout();
}

void SocialHelper::showLeaderboardUI() {
    if (SocialMedia* media = getMedia(eSocialMedia::Google)) media->showLeaderboardUI();
}

void SocialHelper::showAchievementsUI() {
    if (SocialMedia* media = getMedia(eSocialMedia::Google)) media->showAchievementsUI();
}

}  // namespace KorvaneHelper
