/*
 * Plays one music clip at a time on a single audio source and lays sound effects over it. A music
 * request is dropped if that name is already current or sound is off; otherwise it is served from
 * the cache or after an asynchronous bundle load, and both ways end in Play. Play is the one place
 * that changes the source's clip and the remembered name. Turning sound on or off changes the
 * source's enabled flag and the stored preference together.
 */
#include "game/audio/MusicManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/media/BuiltinResources.h"
#include "game/framework/AppConst.h"
#include "game/resources/ResourceManager.h"

namespace LuaFramework {
namespace {
constexpr const char* kBundle = "sounds";
engine::Preferences& Prefs() { return engine::Engine::Current().preferences(); }
}  // namespace

std::string MusicManager::BackSoundKey() { return std::string(AppConst::AppName) + "_BackSound"; }
std::string MusicManager::SoundEffectKey() { return std::string(AppConst::AppName) + "_SoundEffect"; }

// Until this has run there is no source, so GetSoundsStatus is false and requests to play are
// dropped.
void MusicManager::Awake() { m_audio = gameObject()->AddComponent<engine::AudioSource>(); }

void MusicManager::OnDestroy() {
  engine::Log::Info("~MusicManager was destroy");
  sounds.clear();
}

void MusicManager::PlayBackground(const std::string& name) { Request(name, true, true); }

void MusicManager::PlayMusic(const std::string& name, bool loop) { Request(name, loop, false); }

void MusicManager::Request(const std::string& name, bool loop, bool background) {
  // A request made while sound is off is not queued, so turning sound on later does not start it.
  if (name == clip || !GetSoundsStatus()) return;
  auto cached = sounds.find(name);
  // An entry can exist while its Ref has gone empty, so both the key and the Ref are tested.
  if (cached != sounds.end() && cached->second) {
    Play(name, loop);
    return;
  }
  ResourceManager* res = ResManager();
  if (!res) return;
  // The load may finish after this component is gone, so the callback holds a Ref and checks it
  // instead of using a raw this.
  engine::Ref<MusicManager> self(this);
  res->LoadAssetAsyncFromBundle<engine::AudioClip>(kBundle, name,
                                                   [self, name, loop, background](const AssetResult& result) {
                                                     MusicManager* m = self.get();
                                                     if (!m) return;
                                                     engine::AudioClip* c = result.As<engine::AudioClip>();
                                                     // With no clip from the bundle, PlayMusic gives up
                                                     // here, while PlayBackground goes on to Play, whose
                                                     // lookup can still find a built-in resource of that
                                                     // name.
                                                     if (!c && !background) return;
                                                     if (c && !m->sounds.count(name))
                                                       m->sounds.emplace(name, engine::Ref<engine::AudioClip>(c));
                                                     m->Play(name, loop);
                                                   });
}

void MusicManager::Play(const std::string& name, bool loop) {
  engine::AudioSource* source = m_audio.get();
  if (!source) return;
  // The source already holds this clip: it is not restarted, and its loop flag keeps its old
  // value.
  if (source->clip() && source->clip()->name() == name) return;
  // A missing clip leaves the music unchanged.
  engine::AudioClip* found = LoadAudioClip(name);
  if (!found) return;
  source->set_loop(loop);
  source->set_clip(found);
  source->Play();
  // Recorded only once playback was started, so a name whose clip was not found can be requested
  // again.
  clip = name;
}

void MusicManager::PlaySfx(const std::string& name) {
  if (!GetSoundsStatus()) return;
  ResourceManager* res = ResManager();
  if (!res) return;
  // Captures the source and not the manager, since a one-shot needs no other state; if the source
  // is gone when the load ends, the effect is dropped.
  engine::Ref<engine::AudioSource> source = m_audio;
  res->LoadAssetAsyncFromBundle<engine::AudioClip>(kBundle, name, [source](const AssetResult& result) {
    if (engine::AudioSource* s = source.get()) s->PlayOneShot(result.As<engine::AudioClip>());
  });
}

engine::AudioClip* MusicManager::LoadAudioClip(const std::string& path) {
  auto it = sounds.find(path);
  if (it != sounds.end() && it->second) return it->second.get();
  engine::AudioClip* c = engine::BuiltinResources::Load<engine::AudioClip>(path);
  // insert_or_assign also replaces an entry whose Ref has gone empty, which emplace would keep.
  if (c) sounds.insert_or_assign(path, engine::Ref<engine::AudioClip>(c));
  return c;
}

// A preference that was never stored reads as 1, so music starts out allowed.
bool MusicManager::CanPlayBackSound() const { return Prefs().GetInt(BackSoundKey(), 1) == 1; }

bool MusicManager::CanPlaySoundEffect() const { return Prefs().GetInt(SoundEffectKey(), 1) == 1; }

void MusicManager::CloseSounds() {
  if (m_audio) m_audio->set_enabled(false);
  // Written only when the stored choice really changes.
  if (CanPlayBackSound()) Prefs().SetInt(BackSoundKey(), 0);
}

void MusicManager::OpenSounds() {
  if (m_audio) m_audio->set_enabled(true);
  if (!CanPlayBackSound()) Prefs().SetInt(BackSoundKey(), 1);
}

bool MusicManager::GetSoundsStatus() const { return m_audio && m_audio->enabled(); }

void MusicManager::SoundsToggle() {
  if (GetSoundsStatus())
    CloseSounds();
  else
    OpenSounds();
}

}  // namespace LuaFramework
