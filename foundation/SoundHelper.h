#pragma once
// The sound service: every sound of the game by an integer sound id, on three kinds of
// sources that the scene data puts on the service's object:
//   - m_bgm, the music source: playBgm changes the piece with a fade-down of the old one and a
//     fade-up of the new one (m_bgmFadeInOutTime each; 0 or less: no fades);
//   - m_shareSfx, one source for fire-and-forget effects, played as overlapping one-shots;
//   - m_singleSfxes, a pool of sources for effects that loop, are found again, fade out and
//     stop; taken first-free in list order.
//
//   sound->playBgm(7);
//   sound->playShare(eSfx::Click);
//   sound->playSingle(eSfx::Drift, true, false);     // looped, not forced
//   if (sound->isPlaying(eSfx::Drift)) sound->stop(eSfx::Drift, true);
//
// The service knows nothing of the game's sounds: the game's subclass answers the four hooks
// (clip path, clip name, volume, loop) per sound id. Effect clips are loaded once per id and
// kept until Dispose(); music clips are loaded each time. Music and effects are switched off
// and on by the options (setPauseBgm, setPauseSfx): music that is off plays on silently,
// effects that are off are paused and refuse new plays. Fades and sequence waits run on game
// time, so they stand still while the time scale is 0.
//
// Sounds are found again by clip name; when several pooled sources hold the same clip, the one
// that is playing it is taken before one that only still holds it after its sound ended, so
// stop() and isPlaying() act on the live sound.

#include "foundation/MonoSingleton.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace KorvaneHelper {

class SoundHelper : public MonoSingleton<SoundHelper> {
public:
    using Clip = std::shared_ptr<engine::AudioClip>;

    // ---- set by the scene data, before the object wakes ----
    engine::Ref<engine::AudioSource> m_bgm;
    engine::Ref<engine::AudioSource> m_shareSfx;                 // may be absent
    std::vector<engine::Ref<engine::AudioSource>> m_singleSfxes;  // never changed by the service
    // Seconds of each music fade; 0 or less turns music fades off.
    float m_bgmFadeInOutTime = 0.5f;
    // Volume per second at which a single effect fades out when stopped with a fade.
    float m_sfxFadeInOutSpeed = 1.0f;

    bool isPauseBgm() const { return m_isPauseBgm; }
    bool isPauseSfx() const { return m_isPauseSfx; }
    int32_t playBgmId() const { return m_playBgmId; }
    // Seconds of the current music clip; 0 when there is none.
    float bgmLength() const { return m_bgmClip ? m_bgmClip->length() : 0.0f; }

    // ---- music ----
    // Changes the music to `soundId` (0, or the id already started: nothing). A change under
    // way is replaced; its fade-down goes on from the volume it reached.
    void playBgm(int32_t soundId);
    // Fades the current music down to silence and stops it.
    void fadeInBgm();

    // ---- effects ----
    // Plays the effect once on the shared source; the clip, or nullptr when nothing played.
    Clip playShare(int32_t soundId);
    // Plays the effect on a free pooled source, looped as isLoop(soundId) says. With `isForce`
    // and no free source, the first source's sound is replaced.
    Clip playSingle(int32_t soundId, bool isForce);
    Clip playSingle(int32_t soundId, bool isLoop, bool isForce);
    // Plays the ids one after the other on one pooled source (each for its length and 0.2 s),
    // then calls `cbEnd`. Replaces a sequence under way (whose current clip sounds on).
    void playCombine(const std::vector<int32_t>& soundIds, std::function<void()> cbEnd);
    // Stops the given ids at once, then the sequence routine.
    void stopCombine(const std::vector<int32_t>& soundIds = {});
    // Stops the pooled source of the sound, at once or fading out at m_sfxFadeInOutSpeed.
    void stop(int32_t soundId, bool isFadeIn);

    // ---- queries ----
    bool isPlaying(int32_t soundId) const;
    bool isPlayingLoop(int32_t soundId) const;
    // True when no pooled source is free (an empty pool counts as full).
    bool isPlayingSfx() const;
    int32_t getPlayingSfxCount(std::string_view clipName) const;
    // The clip names of the playing pooled sources in list order, joined by ",".
    std::string getSinglePlayingSfxNames() const;
    // The pooled source holding the clip named `clipName`: the first playing it, else the first
    // holding it; nullptr for an empty name or none.
    engine::AudioSource* findAudioSource(std::string_view clipName) const;
    // The first pooled source that is not playing or has no clip; with `isForce`, the first
    // source when all are busy.
    engine::AudioSource* findEmptySfxSource(bool isForce) const;

    // ---- clips ----
    // The cached effect clip of the id, loaded (and cached) when missing; nullptr when it does
    // not load, tried again at the next call.
    Clip getSfxClip(int32_t soundId);
    // A freshly loaded music clip.
    Clip getBgmClip(int32_t soundId);
    // Loads the clip at getClipPath(soundId); reports "Failed load audio clip {0}".
    Clip loadClip(int32_t soundId);
    // Drops the clip's audio data and clears the reference.
    static void unload(Clip& clip);

    // ---- switches ----
    // Music off: its volume is remembered and set to 0 (it plays on). Music on: the remembered
    // volume comes back. Switching to the state it is in changes nothing.
    void setPauseBgm(bool isPause);
    // Effects off: the playing pooled sources pause. On: the paused ones resume.
    void setPauseSfx(bool isPause);
    static void setPause(engine::AudioSource* source, bool isPause);

    // Empties the effect channels and the clip cache (Dispose(true)). The music, its clip, the
    // switches and the running routines are left as they are. May be called again. (A subclass
    // that overrides Dispose(bool) adds `using SoundHelper::Dispose;` to keep this callable.)
    void Dispose();

    // ---- hooks answered by the game ----
    virtual std::string getClipPath(int32_t soundId) const;
    // The name the loaded clip carries.
    virtual std::string getClipName(int32_t soundId) const;
    virtual float getVolume(int32_t soundId) const;
    virtual bool isLoop(int32_t soundId) const;

protected:
    void onSingletonAwake() override;
    virtual void Dispose(bool disposing);

    // The music change, the fade-down and the fade-up to a volume.
    engine::Routine coPlayBgm(int32_t soundId);
    engine::Routine coFadeInBgm();
    engine::Routine coFadeOutBgm(float maxVolume);
    // The fade-out of one stopped effect.
    engine::Routine coFadeOutSfx(engine::Ref<engine::AudioSource> source);
    // The effect sequence.
    engine::Routine coPlaySfxCombine(engine::Ref<engine::AudioSource> source, std::vector<int32_t> soundIds,
                                     std::function<void()> cbEnd);

    int32_t m_playBgmId = 0;
    Clip m_bgmClip;
    std::map<int32_t, Clip> m_sfxClips;
    bool m_isPauseBgm = false;
    bool m_isPauseSfx = false;
    float m_oldBgmVolume = 1.0f;
    engine::RoutineHandle m_coPlayBgm;
    engine::RoutineHandle m_coPlaySfxCombine;
};

}  // namespace KorvaneHelper
