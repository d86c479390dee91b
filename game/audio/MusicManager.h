#pragma once
// Background music and sound effects (registered as "MusicManager").
//
// One audio source on the managers' host object plays both: music as its clip,
// effects as one-shots over it. The source's enabled flag is the master switch;
// the player's choice is kept in the preference "417_BackSound" (1 on, 0 off)
// and "417_SoundEffect" is only read. Clips come from the bundle "sounds"
// without a reference, so they are only served once that bundle is fully
// loaded; music clips are cached by name, effects are not. Main thread only.

#include "engine/core/TypeName.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "game/framework/Base.h"
#include "game/framework/ManagerName.h"

#include <map>
#include <string>

namespace LuaFramework {

class MusicManager : public View {
  ENGINE_TYPE(MusicManager)

 public:
  static std::string BackSoundKey();
  static std::string SoundEffectKey();

  void Awake() override;
  void OnDestroy() override;

  void Init(const std::string& name) { PlayBackground(name); }
  void PlayBackground(const std::string& name);
  void PlayMusic(const std::string& name, bool loop);
  void PlaySfx(const std::string& name);
  // The cached clip, else the built-in resource at path (cached when found).
  engine::AudioClip* LoadAudioClip(const std::string& path);
  bool CanPlayBackSound() const;
  bool CanPlaySoundEffect() const;
  void CloseSounds();
  void OpenSounds();
  bool GetSoundsStatus() const;
  void SoundsToggle();

  engine::AudioSource* audio() const { return m_audio.get(); }
  const std::string& currentClip() const { return clip; }
  size_t cachedClipCount() const { return sounds.size(); }

 private:
  void Request(const std::string& name, bool loop, bool background);
  void Play(const std::string& name, bool loop);

  engine::Ref<engine::AudioSource> m_audio;
  std::map<std::string, engine::Ref<engine::AudioClip>> sounds;
  std::string clip;
};

inline MusicManager* Base::GetMusicManager() { return Cached(music_, ManagerName::Music); }

}  // namespace LuaFramework
