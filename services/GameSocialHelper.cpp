/*
 * Supplies the picture and name of the default media's user, with fallbacks for when there is no
 * such user.
 */
#include "services/GameSocialHelper.h"

#include "game/GameResourceHelper.h"

#include "data/eResource.h"

std::shared_ptr<engine::Sprite> GameSocialHelper::getProfile() const {
    // A user without a picture also falls through to the default sprite, which is null when there
    // is no resource helper.
    if (const std::shared_ptr<const KorvaneHelper::SocialUser> user = getUser(mediaType); user && user->profile()) {
        return user->profile();
    }
    GameResourceHelper* resources = GameResourceHelper::getInstance();
    return resources ? resources->getSprite(eResource::User001) : nullptr;
}

std::string GameSocialHelper::getName() const {
    const std::shared_ptr<const KorvaneHelper::SocialUser> user = getUser(mediaType);
    return user ? user->name() : std::string("Unknown");
}
