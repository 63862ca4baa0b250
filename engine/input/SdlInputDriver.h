#pragma once
// The desktop's input: SDL2 events turned into input events. The window's event pump hands
// each event to `handle` (app/ wires it to the window's listener).
//
// Positions become drawable pixels from the bottom left (SDL's window points from the top
// left, scaled to the drawable and flipped). SDL's back key is the Escape key. Minimising the
// window pauses the application and restoring it resumes; losing the focus releases the keys
// and cancels the touches. Mouse events SDL makes up from touches are left out.

union SDL_Event;

namespace engine {

class SdlInputDriver {
public:
    SdlInputDriver() = delete;
    static void handle(const SDL_Event& event);
};

}  // namespace engine
