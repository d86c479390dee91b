// LuaFramework.MusicManager: music, sound effects and the sound switch.

#include "engine/script/ScriptClass.h"
#include "game/audio/MusicManager.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {
namespace {
using Name = std::optional<std::string>;
// Gives an empty string for a nil name, so MusicManager's methods can take plain strings.
std::string N(const Name& n) { return n.value_or(std::string()); }
}  // namespace

// Entries with a name or path use a lambda to pass it through N; the switch and status calls have
// no text argument and are bound directly. These are instance methods, so a script first needs the
// manager object, which LuaHelper.GetMusicManager returns.
void BindMusicManager(engine::script::ScriptVM& vm) {
  using MM = MusicManager;
  vm.Class<MM>("LuaFramework.MusicManager")
      .Base<View>()
      .Method("Init", [](MM& m, Name name) { m.Init(N(name)); })
      .Method("PlayBackground", [](MM& m, Name name) { m.PlayBackground(N(name)); })
      .Method("PlayMusic", [](MM& m, Name name, bool loop) { m.PlayMusic(N(name), loop); })
      .Method("PlaySfx", [](MM& m, Name name) { m.PlaySfx(N(name)); })
      .Method("LoadAudioClip", [](MM& m, Name path) { return m.LoadAudioClip(N(path)); })
      .Method("CanPlayBackSound", &MM::CanPlayBackSound)
      .Method("CanPlaySoundEffect", &MM::CanPlaySoundEffect)
      .Method("CloseSounds", &MM::CloseSounds)
      .Method("OpenSounds", &MM::OpenSounds)
      .Method("GetSoundsStatus", &MM::GetSoundsStatus)
      .Method("SoundsToggle", &MM::SoundsToggle);
}

}  // namespace LuaFramework
