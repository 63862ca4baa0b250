/*
 * Carries sign-in, scores and achievements to the engine's games service and keeps the signed-in
 * user in m_user. Login asks the service to sign in, then builds the user either at once without a
 * picture or after a download routine has fetched one. The editor variant bypasses the service
 * with a fixed user.
 */
#include "services/SocialMedia.h"

#include "foundation/GraphicHelper.h"
#include "foundation/Logx.h"

#include "engine/core/Object.h"
#include "engine/platform/services/GamesService.h"

namespace KorvaneHelper {

// Asks the service and not m_user, so the answer does not depend on the profile having been
// stored.
bool SocialKorvane::isLoggedIn() const { return engine::GamesService::instance().isSignedIn(); }

void SocialKorvane::login(bool isDownloadProfile, LoginCallback callback) {
    Logx::trace("Social Authenticate");
    // The answer can come after this component is gone, so the callbacks hold a Ref and test it
    // before use.
    engine::Ref<SocialKorvane> self(this);
    engine::GamesService::instance().signIn([self, isDownloadProfile, callback](bool success, std::string error) {
        Logx::trace("Social Authenticate success {0}, error {1}", success ? "True" : "False", error);
        SocialKorvane* media = self.get();
        if (success && media) {
            const std::optional<engine::GamesUser> user = engine::GamesService::instance().user();
            // A sign-in that succeeds without a user record still yields a user, with empty id and
            // name.
            const std::string id = user ? user->id : std::string();
            const std::string name = user ? user->name : std::string();
            if (!isDownloadProfile) {
                // The desktop's games service has no picture of its own.
                media->m_user = std::make_shared<SocialUser>(id, name, nullptr);
            } else {
                // The id and name are copied into the download callback, which stores the user
                // only once the download answers. The login callback below does not wait for that,
                // so m_user may not be updated yet when it runs.
                media->startRoutine(GraphicHelper::coDownloadTexture(
                    media->getProfileUrl(), [self, id, name](std::shared_ptr<engine::Texture> texture, std::string) {
                        if (SocialKorvane* m = self.get()) {
                            m->m_user = std::make_shared<SocialUser>(id, name, GraphicHelper::texture2DToSprite(texture));
                        }
                    }));
            }
        }
        if (callback) callback(success, error);
    });
}

void SocialKorvane::showLeaderboardUI() { engine::GamesService::instance().showLeaderboards(); }

void SocialKorvane::showAchievementsUI() { engine::GamesService::instance().showAchievements(); }

void SocialKorvane::setAchievement(const std::string& achievementId, double progress, std::function<void(bool)> callback) {
    engine::GamesService::instance().reportAchievement(achievementId, progress, std::move(callback));
}

// The service takes the board first and the score second, the reverse of this method.
void SocialKorvane::setLeaderboard(int64_t score, const std::string& board, std::function<void(bool)> callback) {
    engine::GamesService::instance().reportScore(board, score, std::move(callback));
}

void SocialGoogle::initialize() {
    Logx::trace("initialize GameSocialGoogle");
    // The desktop's games service needs no activation; asking for it makes it.
    (void)engine::GamesService::instance();
}

std::string SocialGoogle::getProfileUrl() {
    const std::optional<engine::GamesUser> user = engine::GamesService::instance().user();
    const std::string url = user ? user->pictureUrl : std::string();
    Logx::trace("getProfileUrl {0}", url);
    return url;
}

// The user exists from initialisation on, so login has only to report success.
void SocialEditor::initialize() { m_user = std::make_shared<SocialUser>("Player", "Player", nullptr); }

void SocialEditor::login(bool, LoginCallback callback) {
    Logx::trace("Social Authenticate");
    if (callback) callback(true, "");
}

}  // namespace KorvaneHelper
