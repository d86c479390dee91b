// The resource manager as scripts call it, in a real VM.

#include "engine/render/PngCodec.h"
#include "engine/script/ScriptVM.h"
#include "game/GameTypes.h"
#include "game/scripting/LuaManager.h"
#include "tests/game/resources/ResourceFixture.h"
#include "tests/support/ScriptTesting.h"

using namespace resource_tests;
using engine::script::ScriptValue;
using LuaFramework::LuaManager;

namespace {

// Puts the manager into a script VM as the global rm, so tests drive it through the Lua bindings
// and check the effects from C++.
class ResourceScriptTest : public ResourceTest {
 protected:
  // A derived fixture can supply other bundles. The override takes effect because SetUp makes the
  // call, not the constructor, where virtual dispatch would stop at this class.
  virtual std::vector<BundleDef> Bundles() const {
    return {{"ui.assetbundle", {}, {Template("Hero"), Clip("Beep")}},
            {"a.assetbundle", {"d.assetbundle"}, {Template("a1")}},
            {"d.assetbundle", {}, {Template("d1")}}};
  }
  void SetUp() override {
    Build(Bundles());
    ResourceManager& m = Manager();
    LuaFramework::RegisterGameTypes();
    lua = host->AddComponent<LuaManager>();
    vm().GetTable("_G").RawSet("rm", ScriptValue(&m));
  }
  // The bindings are cleared through a static function, not through the component, so this works
  // whatever state lua is in.
  ~ResourceScriptTest() override { LuaManager::ClearBindings(); }
  // Valid only after SetUp has added the component, as lua is null until then.
  engine::script::ScriptVM& vm() { return *lua->GetLuaState(); }
  std::vector<ScriptValue> Run(const std::string& code) { return vm().DoString(code); }

  LuaManager* lua = nullptr;
};

// The list keeps one slot per requested name, so with "Nobody" in the middle the length is 3 and
// "Hero" sits at 1 and 3. Positions in the result therefore match positions in the request.
TEST_F(ResourceScriptTest, SynchronousLoadsReturnAssetsAndArraysWithHolesForMissingNames) {
  auto r = Run(R"(
    local clip = rm:LoadAudioClipSync("ui", "Beep")
    local list = rm:LoadGameObjectsSync("ui.assetbundle", {"Hero", "Nobody", "Hero"})
    return clip.name, #list, list[1].name, list[2] == nil, list[3].name)");
  EXPECT_EQ(r, (std::vector<ScriptValue>{"Beep", 3, "Hero", true, "Hero"}));
  // Two uses stand for the clip load and the list load: a list counts once, however many names it
  // holds.
  EXPECT_EQ(Refs("ui.assetbundle"), (Names{"ui.assetbundle", "ui.assetbundle"}));
  // A missing last asset keeps its slot: the array has one element per name.
  r = Run(R"(
    local list = rm:LoadGameObjectsSyncFromBundle("ui.assetbundle", {"Hero", "Nobody"})
    return #list, list.Length, list[2] == nil, #list:ToTable())");
  EXPECT_EQ(r[0], ScriptValue(2));
  EXPECT_EQ(r[1], ScriptValue(2));
  EXPECT_EQ(r[2], ScriptValue(true));
}

// Bad arguments surface as script errors instead of nil results. A nil bundle name is reported
// like an empty one, and an empty table counts as an invalid name list.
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
  // Taken before the first callback is passed in; matching it at the end shows that neither served
  // nor refused callbacks stay referenced by the VM.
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
  // Reaching 2 means the first callback and the FromBundle one have run; had the refused one run
  // too, the count would become 3.
  ASSERT_TRUE(StepUntil([&] { return Run("return #got")[0] == ScriptValue(2); }));
  // Extra frames give a late or repeated callback the chance to appear before the count is
  // compared.
  engine.Step(3);
  EXPECT_EQ(Run("return got[2], #got"), (std::vector<ScriptValue>{"again a1", 2}));
  EXPECT_EQ(vm().liveReferences(), baseline);
  EXPECT_TRUE(engine.log().Contains("LoadAssetAsync 资源加载错误，完成加载的资源不能再增加引用:a.assetbundle"));
}

// The single use of a also holds d open, so one release closes both.
TEST_F(ResourceScriptTest, ReleasesFromScriptsCloseTheBundleWithItsLastUse) {
  Run(R"(rm:LoadGameObjectSync("a", "a1"))");
  EXPECT_TRUE(Open("d.assetbundle"));
  Run(R"(rm:UnloadAssetBundle("a", true))");
  EXPECT_FALSE(Open("a.assetbundle"));
  EXPECT_FALSE(Open("d.assetbundle"));
  // Passing nil is logged and does not raise an error in the script.
  Run(R"(rm:UnloadAsset(nil))");
  EXPECT_TRUE(engine.log().Contains("unload failed, obj is null"));
}

// Every load member walked from a script. Each member reads its own bundle,
// named after it, which holds "x" and "y" of the member's kind only: a member
// bound to the wrong kind, shape, core or reference flag gives a wrong result,
// no callback, or a wrong use count.
class ResourceMembersTest : public ResourceScriptTest {
 protected:
  // The async flag is false for kinds that have only Sync members. The item builder also receives
  // the bundle name because a sprite must name the bundle its texture lies in.
  struct Kind {
    std::string name;
    bool async;
    std::function<asset_fixtures::Item(const std::string& asset, const std::string& bundle)> item;
  };
  static std::string Png() {
    // A 2 by 2 image needs four pixels, hence the vector of four. The string is built from the
    // byte range because PNG data contains zero bytes, which would cut short a C string.
    std::vector<uint8_t> bytes = engine::PngCodec::Encode(2, 2, std::vector<engine::Color32>(4));
    return std::string(bytes.begin(), bytes.end());
  }
  static std::vector<Kind> Kinds() {
    return {
        {"GameObject", true, [](const std::string& a, const std::string&) { return Template(a); }},
        {"Sprite", true,
         [](const std::string& a, const std::string& b) {
           // The sprite refers to "tex" in its own bundle, so the bundle needs no dependency;
           // Bundles() puts that texture there.
           return asset_fixtures::Item{a, "Sprite", R"({"texture": {"asset": "tex", "bundle": ")" + b + R"("}})"};
         }},
        {"Texture", true,
         [](const std::string& a, const std::string&) {
           return asset_fixtures::Item{a, "Texture2D", Png()};
         }},
        {"AudioClip", true, [](const std::string& a, const std::string&) { return Clip(a); }},
        {"Material", false,
         [](const std::string& a, const std::string&) {
           return asset_fixtures::Item{a, "Material", R"({"shader": "UI/Default"})"};
         }},
        {"Shader", false,
         [](const std::string& a, const std::string&) {
           return asset_fixtures::Item{a, "Shader", R"({"shader": "Hidden/Stencil"})"};
         }},
    };
  }
  struct Member {
    std::string name;
    // Must follow the order of Kinds(), as it is used to index that list again in Bundles().
    size_t kind;  // index in Kinds()
    bool list, async, reference;
  };
  // Four kinds with async give 4 x 2 x 2 x 2 = 32 members and two without give 2 x 2 x 2 = 8, so
  // 40 in all. The Lua loop in the test builds the same names by itself and must stay in step.
  static std::vector<Member> Members() {
    std::vector<Member> out;
    const std::vector<Kind> kinds = Kinds();
    for (size_t i = 0; i < kinds.size(); ++i)
      for (bool async : {false, true})
        for (bool reference : {true, false})
          for (bool list : {false, true}) {
            if (async && !kinds[i].async) continue;
            // For example, Sprite with list and async set and reference unset becomes
            // "LoadSpritesAsyncFromBundle".
            out.push_back({"Load" + kinds[i].name + (list ? "s" : "") + (async ? "Async" : "Sync") +
                               (reference ? "" : "FromBundle"),
                           i, list, async, reference});
          }
    return out;
  }
  std::vector<BundleDef> Bundles() const override {
    std::vector<BundleDef> defs;
    const std::vector<Kind> kinds = Kinds();
    for (const Member& m : Members()) {
      std::string bundle = m.name + ".assetbundle";
      const Kind& k = kinds[m.kind];
      // The texture "tex" goes into each bundle, although only the sprites refer to it.
      defs.push_back({bundle, {}, {k.item("x", bundle), k.item("y", bundle), {"tex", "Texture2D", Png()}}});
    }
    return defs;
  }
};

// With a separate bundle for each member, a use count or a missing result points straight at the
// member that caused it.
TEST_F(ResourceMembersTest, EveryLoadMemberReachesItsKindShapeCoreAndReferenceFlagFromLua) {
  ASSERT_EQ(Members().size(), 40u);
  // A FromBundle member needs its bundle fully loaded: one referencing use first.
  for (const Member& m : Members()) {
    if (m.reference) continue;
    // Loading as the base Object type lets this one line serve all the kinds.
    ASSERT_NE(Manager().LoadAssetSync<engine::Object>(m.name, "x"), nullptr) << m.name;
  }
  size_t baseline = vm().liveReferences();
  // The variables got and count are globals so that later Run calls can read them. Sync members
  // report at once, 24 of them, and the 16 async ones from their callbacks in later frames.
  Run(R"(
    got, count = {}, 0
    local function name(o) return o and o.name or "nil" end
    local function names(list) return name(list and list[1]) .. "," .. name(list and list[2]) end
    local function put(member, value) got[member] = value; count = count + 1 end
    for _, kind in ipairs({"GameObject", "Sprite", "Texture", "AudioClip", "Material", "Shader"}) do
      local async = kind ~= "Material" and kind ~= "Shader"
      for _, from in ipairs({"", "FromBundle"}) do
        local one, many = "Load" .. kind .. "Sync" .. from, "Load" .. kind .. "sSync" .. from
        put(one, name(rm[one](rm, one, "x")))
        put(many, names(rm[many](rm, many, {"x", "y"})))
        if async then
          local aone, amany = "Load" .. kind .. "Async" .. from, "Load" .. kind .. "sAsync" .. from
          rm[aone](rm, aone, "x", function(o) put(aone, name(o)) end)
          rm[amany](rm, amany, {"x", "y"}, function(list) put(amany, names(list)) end)
        end
      end
    end
  )");
  // A callback that is never called keeps the count below 40, and the message then shows how far
  // it got.
  ASSERT_TRUE(StepUntil([&] { return Run("return count")[0] == ScriptValue(40); }))
      << "callbacks so far: " << Run("return count")[0].ToString();
  for (const Member& m : Members()) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(Run("return got." + m.name), std::vector<ScriptValue>{m.list ? "x,y" : "x"});
    // One use each: a referencing member's own, or the one made above for a
    // FromBundle member, which adds none (and a swapped flag is refused).
    EXPECT_EQ(Refs(m.name + ".assetbundle"), Names{m.name + ".assetbundle"});
  }
  EXPECT_EQ(vm().liveReferences(), baseline);
  // Refused async requests log lines that start this way, so their absence shows that all the
  // async members were accepted.
  EXPECT_FALSE(engine.log().ContainsPrefix("LoadAssetAsync"));
}

}  // namespace
