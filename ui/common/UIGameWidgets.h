#pragma once
// Two small components of the game's layouts.
//
// UIApplyDBString, on a text label, shows the localised text of m_code when it wakes
// (upper-cased with m_isUpper); a missing label is logged with the object's name.
// UISelfRotation turns its object clockwise on screen at m_speed degrees per second of game
// time.

#include "engine/core/Component.h"

#include <string>

class UIApplyDBString : public engine::Component {
public:
    std::string m_code;
    bool m_isUpper = false;

    void apply();

protected:
    void awake() override { apply(); }
};

class UISelfRotation : public engine::Component {
public:
    float m_speed = 5.0f;

protected:
    void update() override;
};
