#pragma once
// A sound source on a scene object: one clip played with play(), and any number of overlapping
// one-shots played with playOneShot(). The source's volume scales them all, at once, while
// they sound; its pitch speeds them all up (and raises them).
//
// isPlaying() is true while the clip or any one-shot sounds; a paused or finished source does
// not count as playing. Disabling the source or deactivating its object stops it; a disabled
// source refuses to play (with a warning).

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

#include <memory>

namespace engine {

class AudioSource : public Component {
public:
    // At most this many one-shots sound at once on one source; a new one cuts off the oldest.
    static constexpr int32_t kMaxOneShots = 32;

    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return m_playback.main.clip; }
    // A different clip stops the one playing; its one-shots go on.
    void setClip(std::shared_ptr<AudioClip> clip);
    // 0 to 1.
    float volume() const { return m_playback.volume; }
    void setVolume(float volume);
    // 0 to 3; 1 plays at the clip's rate, 2 twice as fast, 0 holds the sound still.
    float pitch() const { return m_playback.pitch; }
    void setPitch(float pitch);
    bool loop() const { return m_playback.loop; }
    void setLoop(bool loop);

    // Plays the clip from its start (restarting it when it plays; resuming a paused source).
    void play();
    // Stops the clip and every one-shot; the position goes back to 0.
    void stop();
    // Holds the clip and the one-shots where they are, when something is playing.
    void pause();
    void unPause();
    bool isPlaying() const;
    bool isPaused() const;

    // The clip's play position in seconds; 0 when it is not playing.
    float time() const;
    // Moves the clip's play position (clamped to the clip).
    void setTime(float seconds);

    // Plays `clip` once at volumeScale × the source's volume, over whatever already plays.
    // A null clip plays nothing.
    void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

protected:
    void onDisable() override;

private:
    bool canPlay() const;

    detail::SourcePlayback m_playback;
};

}  // namespace engine
