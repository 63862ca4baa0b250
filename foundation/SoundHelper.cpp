/*
 * Plays music and effects by integer id on audio sources set from outside, asking virtual hooks
 * for path, name, volume and loop. A music change runs as one routine: the old piece falls to
 * silence, the new clip is loaded and started, then its volume rises. Effects use a pooled source
 * or the shared one and draw their clips from one cache by id. The two switches are flags that the
 * music and sequence routines read again as they run, so switching takes effect at a later step.
 * Sources are looked up again after a wait, since they can disappear meanwhile.
 */
#include "foundation/SoundHelper.h"

#include "foundation/Logx.h"

#include "engine/core/Time.h"

#include <algorithm>

namespace KorvaneHelper {

using engine::AudioSource;

namespace {

// The name compared is the one the loaded clip carries, so getClipName has to return exactly that
// text for stop() and isPlaying() to find the sound.
bool holdsClipNamed(const AudioSource& source, std::string_view clipName) {
    const auto& clip = source.clip();
    return clip && clip->name() == clipName;
}

bool isPlayingAClip(const AudioSource& source) { return source.isPlaying() && source.clip(); }

}  // namespace

// ---------------------------------------------------------------- lifecycle

void SoundHelper::onSingletonAwake() {
    if (AudioSource* bgm = m_bgm.get()) m_oldBgmVolume = bgm->volume();
}

void SoundHelper::Dispose() { Dispose(true); }

void SoundHelper::Dispose(bool disposing) {
    if (!disposing) return;
    // Sources let go of their clips before the cache unloads the audio data below, so no effect
    // channel is still playing from data that is being dropped.
    for (const auto& ref : m_singleSfxes) {
        if (AudioSource* source = ref.get()) {
            source->stop();
            source->setClip(nullptr);
        }
    }
    if (AudioSource* share = m_shareSfx.get()) {
        share->stop();
        share->setClip(nullptr);
    }
    for (auto& entry : m_sfxClips) {
        if (entry.second) entry.second->unloadAudioData();
    }
    m_sfxClips.clear();
}

// ---------------------------------------------------------------- hooks

std::string SoundHelper::getClipPath(int32_t soundId) const {
    (void)soundId;
    // The empty path makes loadClip skip the load and return null, so a subclass without this hook
    // gets no clips.
    Logx::error("Need override getClipPath");
    return {};
}

std::string SoundHelper::getClipName(int32_t soundId) const {
    (void)soundId;
    Logx::error("Need override getClipName");
    return {};
}

float SoundHelper::getVolume(int32_t soundId) const {
    (void)soundId;
    return 1.0f;
}

bool SoundHelper::isLoop(int32_t soundId) const {
    (void)soundId;
    Logx::error("Need override isLoop");
    return false;
}

// ---------------------------------------------------------------- clips

SoundHelper::Clip SoundHelper::loadClip(int32_t soundId) {
    const std::string path = getClipPath(soundId);
    Clip clip = path.empty() ? nullptr : engine::AudioClip::load(path);
    if (!clip) Logx::error("Failed load audio clip {0}", path);
    return clip;
}

SoundHelper::Clip SoundHelper::getSfxClip(int32_t soundId) {
    if (const auto it = m_sfxClips.find(soundId); it != m_sfxClips.end()) return it->second;
    Clip clip = loadClip(soundId);
    // Failures stay out of the map: a stored null would be returned by the find above until
    // Dispose() and block a later retry.
    if (clip) m_sfxClips.emplace(soundId, clip);
    return clip;
}

SoundHelper::Clip SoundHelper::getBgmClip(int32_t soundId) { return loadClip(soundId); }

void SoundHelper::unload(Clip& clip) {
    if (!clip) return;
    // The audio data belongs to the clip object that all holders share, while reset() clears the
    // caller's reference alone; a clip from getSfxClip stays in the cache.
    clip->unloadAudioData();
    clip.reset();
}

// ---------------------------------------------------------------- music

void SoundHelper::playBgm(int32_t soundId) {
    if (soundId == 0 || soundId == m_playBgmId) return;
    if (!m_bgm) {
        Logx::error("m_bgm is null");
        return;
    }
    if (m_coPlayBgm.isRunning()) stopRoutine(m_coPlayBgm);
    m_coPlayBgm = startRoutine(coPlayBgm(soundId));
}

void SoundHelper::fadeInBgm() { startRoutine(coFadeInBgm()); }

engine::Routine SoundHelper::coPlayBgm(int32_t soundId) {
    if (!m_isPauseBgm) co_await coFadeInBgm();
    if (Logx::isActive()) Logx::trace("PlayBgm {0}", soundId);
    m_playBgmId = soundId;
    m_bgmClip = loadClip(soundId);
    const float volume = m_isPauseBgm ? 0.0f : getVolume(soundId);
    AudioSource* bgm = m_bgm.get();
    if (!bgm) co_return;
    if (isLoop(soundId)) {
        bgm->setClip(m_bgmClip);
        bgm->setVolume(volume);
        bgm->play();
    } else {
        // The piece sounds at its own volume times the source's: silent while the source is
        // held at 0 by the switch, and heard as soon as music is switched on again.
        bgm->stop();
        bgm->playOneShot(m_bgmClip, getVolume(soundId));
    }
    // While music is off, volume is 0; coFadeOutBgm would store that in m_oldBgmVolume, and
    // switching on would restore silence.
    if (m_isPauseBgm) co_return;
    co_await coFadeOutBgm(volume);
}

engine::Routine SoundHelper::coFadeInBgm() {
    AudioSource* bgm = m_bgm.get();
    if (!bgm || !bgm->isPlaying() || m_bgmFadeInOutTime <= 0.0f) co_return;
    float v = bgm->volume();
    // The speed comes from the present volume, so the fall takes the full fade time from any
    // level: 0.8 over 0.5 s gives 1.6 per second, about 0.032 for a 20 ms frame.
    const float speed = v / m_bgmFadeInOutTime;
    for (;;) {
        bgm = m_bgm.get();
        if (!bgm) co_return;
        // Music switched off meanwhile is silent already: it is stopped at once.
        if (v <= 0.0f || m_isPauseBgm) {
            bgm->stop();
            co_return;
        }
        // Clamping to 0 lets the next pass see v <= 0 and stop the source, one frame after silence
        // was set.
        v = std::max(v - speed * engine::Time::smoothDeltaTime(), 0.0f);
        bgm->setVolume(v);
        co_await engine::wait::nextFrame();
    }
}

engine::Routine SoundHelper::coFadeOutBgm(float maxVolume) {
    if (m_bgmFadeInOutTime <= 0.0f) co_return;
    AudioSource* bgm = m_bgm.get();
    if (!bgm) co_return;
    bgm->setVolume(0.0f);
    float v = 0.0f;
    // A target of 0.6 over 0.5 s rises by 1.2 per second, so about five frames of 0.1 s reach it;
    // a target of 0 ends on the first pass.
    const float speed = maxVolume / m_bgmFadeInOutTime;
    for (;;) {
        bgm = m_bgm.get();
        if (!bgm) co_return;
        if (m_isPauseBgm) {
            // Switched off during the rise: the source stays silent, and switching music on
            // again gives the piece its full volume.
            m_oldBgmVolume = maxVolume;
            co_return;
        }
        if (maxVolume <= v) {
            bgm->setVolume(maxVolume);
            co_return;
        }
        v = std::min(v + speed * engine::Time::smoothDeltaTime(), maxVolume);
        bgm->setVolume(v);
        co_await engine::wait::nextFrame();
    }
}

// ---------------------------------------------------------------- effects

SoundHelper::Clip SoundHelper::playShare(int32_t soundId) {
    if (soundId == 0 || m_isPauseSfx) return nullptr;
    AudioSource* share = m_shareSfx.get();
    if (!share) return nullptr;
    Clip clip = getSfxClip(soundId);
    if (!clip) return nullptr;
    share->setLoop(false);
    share->playOneShot(clip, getVolume(soundId));
    return clip;
}

SoundHelper::Clip SoundHelper::playSingle(int32_t soundId, bool isForce) {
    if (soundId == 0 || m_isPauseSfx) return nullptr;
    return playSingle(soundId, isLoop(soundId), isForce);
}

SoundHelper::Clip SoundHelper::playSingle(int32_t soundId, bool isLoop, bool isForce) {
    if (soundId == 0 || m_isPauseSfx) return nullptr;
    AudioSource* source = findEmptySfxSource(isForce);
    if (!source) return nullptr;
    Clip clip = getSfxClip(soundId);
    if (!clip) return nullptr;  // reported by loadClip; the source keeps what it had
    // A reused source may have been left at volume 0 by coFadeOutSfx, so loop and volume are set
    // anew for each play.
    source->setLoop(isLoop);
    source->setVolume(getVolume(soundId));
    source->setClip(clip);
    source->play();
    return clip;
}

void SoundHelper::playCombine(const std::vector<int32_t>& soundIds, std::function<void()> cbEnd) {
    if (soundIds.empty() || m_isPauseSfx) return;
    // The source is chosen before the old sequence is stopped, so when none is found that sequence
    // keeps running. Its current clip still occupies its source, and the new sequence takes
    // another free one or, with all busy, the first.
    AudioSource* source = findEmptySfxSource(true);
    if (!source) return;
    // The replaced sequence's cbEnd is not called, since its routine ends before reaching it.
    stopCombine();
    m_coPlaySfxCombine = startRoutine(coPlaySfxCombine(source, soundIds, std::move(cbEnd)));
}

void SoundHelper::stopCombine(const std::vector<int32_t>& soundIds) {
    for (const int32_t id : soundIds) stop(id, false);
    if (m_coPlaySfxCombine.isRunning()) stopRoutine(m_coPlaySfxCombine);
    m_coPlaySfxCombine = {};
}

engine::Routine SoundHelper::coPlaySfxCombine(engine::Ref<AudioSource> source, std::vector<int32_t> soundIds,
                                              std::function<void()> cbEnd) {
    if (m_isPauseSfx) co_return;
    for (const int32_t id : soundIds) {
        AudioSource* s = source.get();
        if (!s) co_return;
        Clip clip = getSfxClip(id);
        if (!clip) continue;  // reported by loadClip; its length is unknown, so it takes no time
        s->setLoop(false);
        s->setClip(clip);
        s->setVolume(getVolume(id));
        s->play();
        // Effects switched off during the sequence: the new clip waits paused, like the other
        // pooled effects, and resumes with them.
        if (m_isPauseSfx) s->pause();
        co_await engine::wait::seconds(clip->length() + 0.2f);
    }
    // Reached after the last id even when some or all clips failed to load, but not when the
    // source disappeared on the way.
    if (cbEnd) cbEnd();
}

void SoundHelper::stop(int32_t soundId, bool isFadeIn) {
    AudioSource* source = findAudioSource(getClipName(soundId));
    if (!source) return;
    // A speed of 0 or less could not bring the volume down to 0, so such a stop is immediate.
    if (isFadeIn && m_sfxFadeInOutSpeed > 0.0f) {
        startRoutine(coFadeOutSfx(source));
        return;
    }
    source->stop();
    source->setClip(nullptr);
}

engine::Routine SoundHelper::coFadeOutSfx(engine::Ref<AudioSource> source) {
    AudioSource* s = source.get();
    if (!s) co_return;
    float v = s->volume();
    for (;;) {
        s = source.get();
        if (!s) co_return;
        if (v <= 0.0f) {
            s->stop();
            s->setClip(nullptr);
            co_return;
        }
        // At 1 per second an effect at volume 0.5 is gone in about 0.5 s; unlike music, the time
        // depends on the starting volume. The speed is read each frame, so changing it affects a
        // fade under way.
        v = std::max(v - m_sfxFadeInOutSpeed * engine::Time::deltaTime(), 0.0f);
        s->setVolume(v);
        co_await engine::wait::nextFrame();
    }
}

// ---------------------------------------------------------------- switches

void SoundHelper::setPauseBgm(bool isPause) {
    // Switching off twice must not remember the silenced volume as the one to restore.
    if (isPause == m_isPauseBgm) return;
    m_isPauseBgm = isPause;
    AudioSource* bgm = m_bgm.get();
    if (!bgm) return;
    if (isPause) {
        // Saved before the volume is zeroed. During a rise to 0.8 this may save 0.3; coFadeOutBgm
        // then replaces it with 0.8 when it next runs.
        m_oldBgmVolume = bgm->volume();
        bgm->setVolume(0.0f);
    } else {
        bgm->setVolume(m_oldBgmVolume);
    }
}

void SoundHelper::setPauseSfx(bool isPause) {
    m_isPauseSfx = isPause;
    for (const auto& ref : m_singleSfxes) {
        AudioSource* source = ref.get();
        if (!source) continue;
        // Testing each source's own state makes a repeated switch harmless and leaves stopped
        // sources stopped. The shared source is not touched, so one-shots already begun there
        // sound on.
        if (isPause) {
            if (source->isPlaying()) source->pause();
        } else if (source->isPaused()) {
            source->unPause();
        }
    }
}

void SoundHelper::setPause(AudioSource* source, bool isPause) {
    if (!source) return;
    if (isPause) {
        source->pause();
    } else {
        source->unPause();
    }
}

// ---------------------------------------------------------------- queries

AudioSource* SoundHelper::findAudioSource(std::string_view clipName) const {
    if (clipName.empty()) return nullptr;
    AudioSource* holder = nullptr;
    for (const auto& ref : m_singleSfxes) {
        AudioSource* source = ref.get();
        if (!source || !holdsClipNamed(*source, clipName)) continue;
        // A paused source is live too: its sound resumes when effects are switched on.
        if (source->isPlaying() || source->isPaused()) return source;
        // Kept as a fallback: if source 0 still holds a finished clip and source 2 is playing it,
        // the loop goes on and returns source 2.
        if (!holder) holder = source;
    }
    return holder;
}

AudioSource* SoundHelper::findEmptySfxSource(bool isForce) const {
    if (m_singleSfxes.empty()) {
        Logx::error("Failed findSingleSfxSource, empty list");
        return nullptr;
    }
    AudioSource* first = nullptr;
    for (const auto& ref : m_singleSfxes) {
        AudioSource* source = ref.get();
        if (!source) continue;
        // The first source that still exists, not simply entry 0; when every reference is empty
        // the result is nullptr even with isForce.
        if (!first) first = source;
        if (!isPlayingAClip(*source)) return source;
    }
    if (isForce) return first;
    Logx::warn("sfx sound is all plyaing!");
    return nullptr;
}

bool SoundHelper::isPlaying(int32_t soundId) const {
    const AudioSource* source = findAudioSource(getClipName(soundId));
    return source && source->isPlaying();
}

bool SoundHelper::isPlayingLoop(int32_t soundId) const {
    const AudioSource* source = findAudioSource(getClipName(soundId));
    return source && source->isPlaying() && source->loop();
}

bool SoundHelper::isPlayingSfx() const {
    for (const auto& ref : m_singleSfxes) {
        const AudioSource* source = ref.get();
        // References to missing sources are skipped, so a pool made up of them counts as full,
        // like an empty one.
        if (source && !isPlayingAClip(*source)) return false;
    }
    return true;
}

int32_t SoundHelper::getPlayingSfxCount(std::string_view clipName) const {
    int32_t count = 0;
    for (const auto& ref : m_singleSfxes) {
        const AudioSource* source = ref.get();
        if (source && isPlayingAClip(*source) && source->clip()->name() == clipName) ++count;
    }
    return count;
}

std::string SoundHelper::getSinglePlayingSfxNames() const {
    std::string names;
    bool first = true;
    for (const auto& ref : m_singleSfxes) {
        const AudioSource* source = ref.get();
        if (!source || !isPlayingAClip(*source)) continue;
        if (!first) names += ',';
        first = false;
        names += source->clip()->name();
    }
    return names;
}

}  // namespace KorvaneHelper
