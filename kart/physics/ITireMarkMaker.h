#pragma once
// What a kart and its wheels call on a wheel's tyre-mark maker. A component on the wheel's
// object implements it; a wheel without one skips the calls.

namespace DrovaneKartPhysics {

class Kart;

class ITireMarkMaker {
public:
    virtual ~ITireMarkMaker() = default;
    virtual void beginRacing(Kart* kart) = 0;
    virtual void endRacing() = 0;
    virtual void onStage() = 0;
    // Terrain smoke (true) or the default smoke (false).
    virtual void setTerrainHit(bool terrain) = 0;
};

}  // namespace DrovaneKartPhysics
