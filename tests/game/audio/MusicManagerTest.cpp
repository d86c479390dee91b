// The audio manager on the managers' host object: clips from the "sounds"
// bundle, what plays observed in the mixer output, the stored sound switch.

#include "game/audio/MusicManager.h"

#include "engine/media/AudioMixer.h"
#include "engine/media/BuiltinResources.h"
#include "tests/game/ui/panels/PanelFixture.h"

namespace {

using LuaFramework::MusicManager;

// Drives the music manager with constant-level clips, so the peak of the captured mix tells which
// clips are sounding: a level divided by 32768 is the peak, and levels add up when clips overlap.
// The fixture packs three such clips for the host. A test opens the bundle when it expects sound,
// calls the manager directly or through Lua, steps the engine and drains the mixer's capture.
// Other tests read the stored switch through the engine's preferences.
asset_fixtures::Item Tone(const std::string& name, int16_t level, int frames = 4000) {
  return {name, "AudioClip",
          asset_fixtures::Wav(1, 1, 8000, 16, asset_fixtures::Pcm16(std::vector<int16_t>(frames, level)))};
}

class MusicManagerTest : public panel_tests::PanelTest {
 protected:
  void SetUp() override {
    // The levels give peaks of 0.1, 0.2 and 0.3 (3277, 6554 and 9830 over 32768), so bgm with hit
    // on top reads 0.4. At 8000 frames a second the two music clips last 2 s and the effect 0.1 s.
    Start({}, {Tone("bgm", 3277, 16000), Tone("battle", 6554, 16000), Tone("hit", 9830, 800)});
    mixer().set_capture(true);
  }
  // Loading one clip through the resource manager brings the bundle in. It does not count in the
  // music manager's own cache, which the tests measure separately.
  void OpenSoundsBundle() { ASSERT_NE(res->LoadAudioClipSync("sounds", "hit"), nullptr); }
  engine::AudioMixer& mixer() { return engine::AudioMixer::Current(); }
  // Steps first and drains afterwards, so the result covers everything mixed since the last drain,
  // including steps a test ran before the call. Call TakeCaptured beforehand when older audio must
  // not count.
  float Peak(int frames = 5) {
    engine.Step(frames);
    std::vector<float> out = mixer().TakeCaptured();
    return engine::AudioMixer::Peak(out);
  }
  engine::Preferences& prefs() { return engine->preferences(); }
};

TEST_F(MusicManagerTest, AFreshInstallAllowsSoundAndEffects) {
  EXPECT_TRUE(music->CanPlayBackSound());
  EXPECT_TRUE(music->CanPlaySoundEffect());
  EXPECT_TRUE(music->GetSoundsStatus());
  EXPECT_EQ(MusicManager::BackSoundKey(), "417_BackSound");
  EXPECT_EQ(MusicManager::SoundEffectKey(), "417_SoundEffect");
}

TEST_F(MusicManagerTest, BackgroundMusicComesFromTheSoundsBundleAndLoops) {
  OpenSoundsBundle();
  Run(lua, "LuaFramework.LuaHelper.GetMusicManager():PlayBackground('bgm')");
  engine.Step(3);
  // The source is read after a few steps rather than straight after the call, so the test does not
  // demand that the clip be in place at once.
  ASSERT_NE(music->audio()->clip(), nullptr);
  EXPECT_EQ(music->audio()->clip()->name(), "bgm");
  EXPECT_TRUE(music->audio()->loop());
  EXPECT_EQ(music->currentClip(), "bgm");
  EXPECT_NEAR(Peak(), 0.1f, 0.01f);
  EXPECT_NEAR(Peak(90), 0.1f, 0.01f);  // past the clip's 2 s: still looping
}

TEST_F(MusicManagerTest, TheRememberedNameDecidesWhetherMusicStartsAgain) {
  OpenSoundsBundle();
  music->PlayBackground("bgm");
  engine.Step(3);
  // Something else took over the source: the remembered name still says "bgm".
  engine::AudioClip* battle = res->LoadAudioClipSync("sounds", "battle");
  ASSERT_NE(battle, nullptr);
  music->audio()->set_clip(battle);
  music->audio()->Stop();
  // PlayBackground compares with the remembered name, not with the clip in the source, so this
  // call leaves the stopped source alone.
  music->PlayBackground("bgm");  // same name: nothing, although the source holds another clip
  engine.Step(3);
  EXPECT_EQ(music->audio()->clip(), battle);
  EXPECT_FALSE(music->audio()->isPlaying());
  // PlayMusic also looks at the clip the source holds: the remembered name is "bgm", yet asking
  // for "battle" starts nothing.
  music->PlayMusic("battle", true);  // the source holds a clip of that name: nothing either
  engine.Step(3);
  EXPECT_FALSE(music->audio()->isPlaying());
  EXPECT_EQ(music->currentClip(), "bgm");
  music->PlayMusic("hit", false);
  engine.Step(3);
  EXPECT_EQ(music->currentClip(), "hit");
  EXPECT_EQ(music->audio()->clip()->name(), "hit");
  EXPECT_FALSE(music->audio()->loop());
  EXPECT_TRUE(music->audio()->isPlaying());
  // Battle is in the cache although PlayMusic did not start it, so the manager fetches the clip
  // before it decides that there is nothing to do.
  EXPECT_EQ(music->cachedClipCount(), 3u) << "bgm, battle and hit";
}

TEST_F(MusicManagerTest, AnEffectIsHeardOverTheMusicAndNotCached) {
  OpenSoundsBundle();
  music->PlayBackground("bgm");
  engine.Step(3);
  // Drops what was captured while the music was starting, so the next window begins with the
  // effect.
  mixer().TakeCaptured();
  music->PlaySfx("hit");
  // The mixer sums its sources: 0.1 from the music and 0.3 from the effect.
  EXPECT_NEAR(Peak(2), 0.4f, 0.01f);
  EXPECT_NEAR(Peak(10), 0.4f, 0.01f);  // the 0.1 s effect ends within these frames
  // A window that begins after the effect has ended. The peak is a maximum, so a single leftover
  // effect sample in it would still read 0.4.
  EXPECT_NEAR(Peak(3), 0.1f, 0.01f);
  // Only bgm is counted; hit was played but not kept.
  EXPECT_EQ(music->cachedClipCount(), 1u);
}

TEST_F(MusicManagerTest, WithoutTheSoundsBundleLoadedNothingPlays) {
  music->PlaySfx("hit");
  music->PlayBackground("bgm");
  EXPECT_EQ(Peak(10), 0.0f);
  // The name is not taken over when the clip cannot be found. Otherwise a later call with the same
  // name would be ignored as a repeat.
  EXPECT_EQ(music->currentClip(), "");
}

TEST_F(MusicManagerTest, SwitchedOffNothingPlaysAndTheNameStaysUnchanged) {
  OpenSoundsBundle();
  music->CloseSounds();
  music->PlayMusic("battle", true);
  music->PlaySfx("hit");
  // An exact zero is possible because a mix without sources is pure silence, so no tolerance is
  // needed.
  EXPECT_EQ(Peak(10), 0.0f);
  EXPECT_EQ(music->currentClip(), "");
  EXPECT_FALSE(music->GetSoundsStatus());
  music->SoundsToggle();
  EXPECT_TRUE(music->GetSoundsStatus());
  music->PlaySfx("hit");
  // The effect alone peaks near 0.3, so 0.2 is a comfortable lower bound.
  EXPECT_GT(Peak(3), 0.2f);
}

TEST_F(MusicManagerTest, SoundOffAndOnBringsTheMusicBack) {
  OpenSoundsBundle();
  music->PlayBackground("bgm");
  EXPECT_NEAR(Peak(3), 0.1f, 0.01f);
  Run(lua, "LuaFramework.LuaHelper.GetMusicManager():SoundsToggle()");
  // The previous Peak drained the capture, so this window starts right at the toggle: the music
  // must be silent from the first mixed frame, not after a fade.
  EXPECT_EQ(Peak(10), 0.0f);
  // The name is the one played before, which elsewhere makes PlayBackground do nothing. After off
  // and on the pair of calls must still end in music; the test does not tell which of the two
  // restarts it.
  Run(lua, "local m = LuaFramework.LuaHelper.GetMusicManager(); m:SoundsToggle(); m:PlayBackground('bgm')");
  EXPECT_NEAR(Peak(3), 0.1f, 0.01f);
  EXPECT_TRUE(music->audio()->isPlaying());
  EXPECT_EQ(music->currentClip(), "bgm");
}

TEST_F(MusicManagerTest, AMissingClipLeavesTheMusicUnchanged) {
  OpenSoundsBundle();
  music->PlayBackground("bgm");
  engine.Step(3);
  // Each entry point that takes a clip name must look the clip up before it touches the source, so
  // a failed lookup leaves the old music running.
  for (const char* call : {"PlayBackground('none')", "PlayMusic('none', true)", "Init('none')"}) {
    Run(lua, std::string("LuaFramework.LuaHelper.GetMusicManager():") + call);
    EXPECT_NEAR(Peak(3), 0.1f, 0.01f) << call;
    ASSERT_NE(music->audio()->clip(), nullptr) << call;
    EXPECT_EQ(music->audio()->clip()->name(), "bgm") << call;
    EXPECT_EQ(music->currentClip(), "bgm") << call;
  }
  // Failed lookups add no empty entries to the cache.
  EXPECT_EQ(music->cachedClipCount(), 1u);
}

TEST_F(MusicManagerTest, TheSwitchIsStoredAndSurvivesARestart) {
  // Closing twice must stay closed, which tells CloseSounds apart from the toggle.
  Run(lua, "local m = LuaFramework.LuaHelper.GetMusicManager(); m:CloseSounds(); m:CloseSounds()");
  // The default of -1 separates a stored 0 from a key that was never written.
  EXPECT_EQ(prefs().GetInt("417_BackSound", -1), 0);
  EXPECT_FALSE(music->CanPlayBackSound());
  ASSERT_TRUE(prefs().Save());
  // A second store reads the file itself, so the value is known to be on disk and not just in
  // memory.
  engine::Preferences reread(prefs().filePath());
  EXPECT_EQ(reread.GetInt("417_BackSound", -1), 0);
  EXPECT_FALSE(reread.HasKey("417_SoundEffect"));  // only read, never written

  // A restart builds new managers: the source starts enabled, the choice is kept.
  LuaFramework::AppFacade::Shutdown();
  engine::Object::DestroyImmediate(host);
  host = engine::GameObject::Create("GameManager");
  auto* again = LuaFramework::AppFacade::Instance().AddManager<MusicManager>(LuaFramework::ManagerName::Music);
  // The two answers differ on purpose: GetSoundsStatus follows the new manager's source, while
  // CanPlayBackSound follows the stored choice.
  EXPECT_TRUE(again->GetSoundsStatus());
  EXPECT_FALSE(again->CanPlayBackSound());
  EXPECT_EQ(again->cachedClipCount(), 0u);
  again->OpenSounds();
  EXPECT_EQ(prefs().GetInt("417_BackSound", -1), 1);
  // The first manager logs its end exactly once; the second is still alive here.
  EXPECT_EQ(Count("~MusicManager was destroy"), 1);
}

TEST_F(MusicManagerTest, TheSwitchWritesThePreferenceOnlyWhenItChanges) {
  // Save writes the store only when something was set since the last save, so
  // a missing file after a save means the switch wrote nothing.
  auto savedSomething = [&] {
    // The file is removed first, so finding it afterwards proves that this save wrote it. Saving
    // also settles pending changes, so one row cannot leak into the next.
    engine::fs::RemoveAll(prefs().filePath());
    EXPECT_TRUE(prefs().Save());
    return engine::fs::Exists(prefs().filePath());
  };
  // The rows run in order on one manager and build on each other: opening when already open writes
  // nothing, and the key stays absent until the first real change.
  struct Step {
    const char* call;
    bool writes;
    int stored;  // -1: never written
  } steps[] = {
      {"OpenSounds", false, -1}, {"CloseSounds", true, 0}, {"CloseSounds", false, 0},
      {"OpenSounds", true, 1},   {"OpenSounds", false, 1},
  };
  for (const Step& s : steps) {
    Run(lua, std::string("LuaFramework.LuaHelper.GetMusicManager():") + s.call + "()");
    EXPECT_EQ(savedSomething(), s.writes) << s.call;
    EXPECT_EQ(prefs().GetInt("417_BackSound", -1), s.stored) << s.call;
  }
}

TEST_F(MusicManagerTest, LoadAudioClipTakesBuiltinResourcesAndCachesThem) {
  auto* clip = static_cast<engine::AudioClip*>(engine::BuiltinResources::Current().Add(
      "Sounds/ding", std::make_unique<engine::AudioClip>("ding", 1, 8000, std::vector<float>(80, 0.5f))));
  // Comparing pointers shows that the manager hands out the registered clip itself and not a copy.
  EXPECT_EQ(music->LoadAudioClip("Sounds/ding"), clip);
  EXPECT_EQ(music->cachedClipCount(), 1u);
  EXPECT_EQ(music->LoadAudioClip("Sounds/none"), nullptr);
  EXPECT_EQ(music->cachedClipCount(), 1u);
}

}  // namespace
