#pragma once
// The game's sign-in facade: the signed-in test, the player's picture and name for the profile
// widgets and the league.
//
//   if (GameSocialHelper* social = GameSocialHelper::getInstance()) image->setSprite(social->getProfile());

#include "services/SocialHelper.h"

#include <memory>
#include <string>

class GameSocialHelper : public KorvaneHelper::SocialHelper {
public:
    // The scene's sign-in service as the game's subclass; nullptr when there is none.
    static GameSocialHelper* getInstance() { return SocialHelper::getInstance<GameSocialHelper>(); }

    bool isLoggedIn() const { return SocialHelper::isLoggedIn(mediaType); }
    // The default media's user picture; otherwise the sprite of resource 594 ("User001").
    std::shared_ptr<engine::Sprite> getProfile() const;
    // The default media's user name; "Unknown" when there is no media or no user.
    std::string getName() const;
};
