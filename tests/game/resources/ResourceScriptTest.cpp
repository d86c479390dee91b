// The resource manager as scripts call it, in a real VM.

#include "engine/script/ScriptVM.h"
#include "game/GameTypes.h"
#include "game/scripting/LuaManager.h"
#include "tests/game/resources/ResourceFixture.h"
#include "tests/support/ScriptTesting.h"

using namespace resource_tests;
using engine::script::ScriptValue;
using LuaFramework::LuaManager;

namespace {

class ResourceScriptTest : public ResourceTest {
 protected:
  void SetUp() override {
    Build({{"ui.assetbundle", {}, {Template("Hero"), Clip("Beep")}},
           {"a.assetbundle", {"d.assetbundle"}, {Template("a1")}},
           {"d.assetbundle", {}, {Template("d1")}}});
    ResourceManager& m = Manager();
    LuaFramework::RegisterGameTypes();
    lua = host->AddComponent<LuaManager>();
    vm().GetTable("_G").RawSet("rm", ScriptValue(&m));
  }
  ~ResourceScriptTest() override { LuaManager::ClearBindings(); }
  engine::script::ScriptVM& vm() { return *lua->GetLuaState(); }
  std::vector<ScriptValue> Run(const std::string& code) { return vm().DoString(code); }

  LuaManager* lua = nullptr;
};

TEST_F(ResourceScriptTest, SynchronousLoadsReturnAssetsAndArraysWithHolesForMissingNames) {
  auto r = Run(R"(
    local clip = rm:LoadAudioClipSync("ui", "Beep")
    local list = rm:LoadGameObjectsSync("ui.assetbundle", {"Hero", "Nobody", "Hero"})
    return clip.name, #list, list[1].name, list[2] == nil, list[3].name)");
  EXPECT_EQ(r, (std::vector<ScriptValue>{"Beep", 3, "Hero", true, "Hero"}));
  EXPECT_EQ(Refs("ui.assetbundle"), (Names{"ui.assetbundle", "ui.assetbundle"}));
}

TEST_F(ResourceScriptTest, InvalidNamesRaiseTheLoadersArgumentErrorInTheScript) {
  using testing_support::ScriptErrorOf;
  EXPECT_NE(ScriptErrorOf(vm(), "rm:LoadTextureSync('ui', '')").find("'assetName' is null or empty"),
            std::string::npos);
  EXPECT_NE(ScriptErrorOf(vm(), "rm:LoadSpriteSync(nil, 'x')").find("'abName' is null or empty"), std::string::npos);
  EXPECT_NE(ScriptErrorOf(vm(), "rm:LoadSpritesAsync('ui', {}, function() end)")
                .find("'assetNames' is either null or invalid length"),
            std::string::npos);
}

TEST_F(ResourceScriptTest, AsynchronousCallbacksRunOnceAndRefusedOnesAreReleasedUncalled) {
  size_t baseline = vm().liveReferences();
  Run(R"(
    got = {}
    rm:LoadGameObjectAsync("a", "a1", function(t) got[#got + 1] = t and t.name or "nil" end)
  )");
  ASSERT_TRUE(StepUntil([&] { return Run("return #got")[0] == ScriptValue(1); }));
  EXPECT_EQ(Run("return got[1]"), std::vector<ScriptValue>{"a1"});
  // The bundle is fully loaded now: a referencing request is refused, a
  // FromBundle one is served.
  Run(R"(
    rm:LoadGameObjectAsync("a", "a1", function() got[#got + 1] = "refused?" end)
    rm:LoadGameObjectAsyncFromBundle("a", "a1", function(t) got[#got + 1] = "again " .. t.name end)
  )");
  ASSERT_TRUE(StepUntil([&] { return Run("return #got")[0] == ScriptValue(2); }));
  engine.Step(3);
  EXPECT_EQ(Run("return got[2], #got"), (std::vector<ScriptValue>{"again a1", 2}));
  EXPECT_EQ(vm().liveReferences(), baseline);
  EXPECT_TRUE(engine.log().Contains("LoadAssetAsync 资源加载错误，完成加载的资源不能再增加引用:a.assetbundle"));
}

TEST_F(ResourceScriptTest, ReleasesFromScriptsCloseTheBundleWithItsLastUse) {
  Run(R"(rm:LoadGameObjectSync("a", "a1"))");
  EXPECT_TRUE(Open("d.assetbundle"));
  Run(R"(rm:UnloadAssetBundle("a", true))");
  EXPECT_FALSE(Open("a.assetbundle"));
  EXPECT_FALSE(Open("d.assetbundle"));
  Run(R"(rm:UnloadAsset(nil))");
  EXPECT_TRUE(engine.log().Contains("unload failed, obj is null"));
}

}  // namespace
