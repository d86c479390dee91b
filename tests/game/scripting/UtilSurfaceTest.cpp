// Util's time, hashing, formatting, network and cache operations, and
// LuaHelper, called from scripts.

#include "engine/assets/AssetBundle.h"
#include "engine/core/FileUtil.h"
#include "game/audio/MusicManager.h"
#include "game/data/AppDataUtil.h"
#include "game/scripting/Util.h"
#include "game/ui/panels/PanelManager.h"
#include "tests/engine/assets/BundleFixtures.h"
#include "tests/game/scripting/ScriptingFixture.h"

#include <chrono>

namespace {

using engine::LogLevel;
using engine::script::ScriptValue;
using namespace LuaFramework;
using Values = std::vector<ScriptValue>;

// Starts a LuaManager on a small Main.lua, so each test begins with running scripts and an empty
// log. Tests that need another device pass its settings through the constructor.
class UtilSurfaceTest : public testing_support::ScriptingFixture {
 protected:
  explicit UtilSurfaceTest(engine::DeviceSettings device = {}) : ScriptingFixture(std::move(device)) {
    // The script has to be on the device before InitStart. Rec joins its arguments with spaces and
    // appends them to the global got, so a test can hand it over as a callback and read the calls
    // back later.
    WriteScript("Main.lua", R"(
      got = {}
      function Rec(...) got[#got + 1] = table.concat({...}, ' ') end
      function Main() end)");
    lua = AddLuaManager();
    lua->InitStart();
    // Drops what startup logged, so that a test can compare the complete list of warnings.
    engine.log().Clear();
  }
  // The data store is static and would carry its entries into the next test. This body runs before
  // the base destructor shuts the framework down.
  ~UtilSurfaceTest() override { AppDataUtil::ForgetAll(); }
  // U is local to one chunk, so it is declared again for each call; globals such as got last from
  // one call to the next.
  Values Do(const std::string& code) { return Run(lua, "local U = LuaFramework.Util; " + code); }

  LuaManager* lua;
};

TEST_F(UtilSurfaceTest, NumberStringSwitchesToMegabytesAtOneMegabyte) {
  // The unit follows the byte count, not the rounded text: 1048575 / 1024 is 1023.999, which
  // prints as 1024.00KB, and one byte more gives 1.00MB.
  const std::pair<int64_t, const char*> cases[] = {{0, "0.00KB"},
                                                   {1024 * 1024 - 1, "1024.00KB"},
                                                   {1024 * 1024, "1.00MB"},
                                                   {1536, "1.50KB"},
                                                   {5 * 1024 * 1024 + 512 * 1024, "5.50MB"}};
  for (const auto& [size, text] : cases) {
    SCOPED_TRACE(size);
    EXPECT_EQ(Do("return U.NumberString(" + std::to_string(size) + ")"), Values{text});
  }
}

TEST_F(UtilSurfaceTest, Md5OfTextsAndFiles) {
  EXPECT_EQ(Do("return U.md5('')"), Values{"d41d8cd98f00b204e9800998ecf8427e"});
  EXPECT_EQ(Do("return U.md5('417')"), Values{"41ae36ecb9b3eee609d05b90c14222fb"});
  EXPECT_EQ(Do("return U.md5('普通')"), Values{"35242cff1266fd3610f124b0e5e76f9b"});  // UTF-8 bytes
  std::string path = engine.dir() / "blob.bin";
  engine::fs::WriteFile(path, std::string("abc"));
  // md5file answers two values, the hash and the size in bytes: 3 for "abc".
  EXPECT_EQ(Do("return U.md5file('" + path + "')"), (Values{"900150983cd24fb0d6963f7d28e17f72", 3}));
  // A missing file is no script error; it gives an empty hash and size 0.
  EXPECT_EQ(Do("return U.md5file('" + path + ".missing')"), (Values{"", 0}));
  EXPECT_EQ(Do("return U.GetFileText('" + path + "')"), Values{"abc"});
  // A directory cannot be read as a file: the same answers as a missing one.
  std::string dir = engine.dir() / "folder";
  ASSERT_TRUE(engine::fs::CreateDirectories(dir));
  EXPECT_EQ(Do("return U.md5file('" + dir + "')"), (Values{"", 0}));
  EXPECT_EQ(Do("return U.GetFileText('" + dir + "')"), Values{""});
}

TEST_F(UtilSurfaceTest, NumberStringTakesOnlySizesThatFitAnInteger) {
  // Numbers from scripts for integer parameters: finite and in range, else the call fails.
  for (const char* size : {"0/0", "1/0", "-1/0", "1e300", "2^63"}) {
    // Each text is pasted into the script as an expression, so Lua computes the value: 0/0 is not
    // a number, 1/0 is infinite, and 2^63 is one past the largest signed 64-bit integer. pcall
    // turns the failed call into false and a message.
    SCOPED_TRACE(size);
    Values r = Do(std::string("local ok, e = pcall(U.NumberString, ") + size + "); return ok, tostring(e)");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], ScriptValue(false));
    ASSERT_NE(r[1].AsString(), nullptr);
    EXPECT_NE(r[1].AsString()->find("invalid arguments to method"), std::string::npos) << *r[1].AsString();
  }
  // A fraction is accepted; 1536 and 1536.9 both print as 1.50KB. A negative size lies below the
  // megabyte limit and stays in KB.
  EXPECT_EQ(Do("return U.NumberString(1536.9), U.NumberString(-1024)"), (Values{"1.50KB", "-1.00KB"}));
  // 2^62 still fits, and 2^62 / 2^20 is 2^42, or 4398046511104.
  EXPECT_EQ(Do("return U.NumberString(2^62)"), Values{"4398046511104.00MB"});
}

TEST_F(UtilSurfaceTest, GetTimeIsTheWallClockInMilliseconds) {
  using namespace std::chrono;
  // Cut to whole milliseconds, so a clock read later cannot come out lower; the 5000 ms above it
  // leave room for a slow machine.
  double before = static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  double t = *Do("return U.GetTime()").at(0).AsNumber();
  EXPECT_GE(t, before);
  EXPECT_LT(t, before + 5000);
}

TEST_F(UtilSurfaceTest, TheSecondRegistrationAddsToTheSameClass) {
  // If one registration replaced the class instead of extending it, one of these names would be
  // nil.
  EXPECT_EQ(Do("return type(U.CallMethod), type(U.md5), U.New() ~= nil"), (Values{"function", "function", true}));
}

TEST_F(UtilSurfaceTest, ClearCacheForgetsTheStoreButItsProtectedEntriesThenRemovesTheDataDirectory) {
  AppDataUtil::SetString("settings", "k", "v");
  AppDataUtil::SetString("_account", "k", "kept");
  // Both entries are now in files as well as in memory. After ClearCache the files are gone, so
  // the value still read from _account can come from memory alone.
  AppDataUtil::SaveData("settings", false);
  AppDataUtil::SaveData("_account", false);
  engine::fs::WriteFile(AppConst::AppDataPath() + "x/y.txt", std::string("1"));
  Do("U.ClearCache()");
  EXPECT_FALSE(engine::fs::IsDirectory(AppConst::AppDataPath())) << "the store's own files went with it";
  EXPECT_EQ(AppDataUtil::GetString("settings", "k"), "") << "forgotten in memory too";
  EXPECT_EQ(AppDataUtil::GetString("_account", "k"), "kept") << "protected entries stay in memory";
}

TEST_F(UtilSurfaceTest, ClearMemoryCollectsScriptGarbageAndUnloadsUnusedAssets) {
  auto* bundle = engine::AssetBundle::LoadFromFile(
      asset_fixtures::WriteBundle(engine.dir() / "b.assetbundle", "b.assetbundle", {{"t", "TextAsset", "x"}}));
  ASSERT_NE(bundle, nullptr);
  // The returned asset is not kept, so no reference here stops it from being unloaded.
  bundle->LoadAsset("t");
  // With the incremental collector stopped only a full collection frees the table.
  EXPECT_EQ(Do("collectgarbage('stop') weak = setmetatable({}, {__mode = 'v'}) weak[1] = {} "
               "U.ClearMemory() local gone = weak[1] == nil collectgarbage('restart') return gone"),
            Values{true});
  EXPECT_EQ(bundle->loadedObjectCount(), 0u) << "nothing held the loaded asset";
}

TEST_F(UtilSurfaceTest, LuaHelperReachesTheRegisteredManagersAndRelaysData) {
  // Before the manager is added the getter gives nil rather than an error; afterwards scripts
  // receive the very objects that AddManager returned.
  EXPECT_EQ(Do("return LuaFramework.LuaHelper.GetPanelManager()"), Values{nullptr});
  auto* pm = AppFacade::Instance().AddManager<PanelManager>(ManagerName::Panel);
  auto* music = AppFacade::Instance().AddManager<MusicManager>(ManagerName::Music);
  EXPECT_EQ(Do("return LuaFramework.LuaHelper.GetPanelManager(), LuaFramework.LuaHelper.GetMusicManager()"),
            (Values{pm, music}));
  EXPECT_EQ(Do("return LuaFramework.LuaHelper.GetMusicManager():GetSoundsStatus()"), Values{true});
  // The runtime type of any registered script name, qualified or not; nothing for others.
  const std::pair<const char*, const char*> types[] = {{"'LuaBehaviour'", "LuaFramework.LuaBehaviour"},
                                                       {"'LuaFramework.LuaBehaviour'", "LuaFramework.LuaBehaviour"},
                                                       {"'Util'", "LuaFramework.Util"},
                                                       {"'LuaTools'", "LuaTools"},
                                                       {"'Engine.GameObject'", "Engine.GameObject"},
                                                       {"'GameObject'", "Engine.GameObject"},
                                                       {"'Nope'", "nil"},
                                                       {"'Other.Util'", "nil"},
                                                       {"'LuaFramework'", "nil"},
                                                       {"''", "nil"},
                                                       {"nil", "nil"}};
  // Each name is pasted in as Lua source, hence the inner quotes and the bare nil. The result is
  // compared with the class table itself. 'Other.Util' shows that a wrong prefix is not dropped to
  // find Util, and 'LuaFramework' that a namespace is no type.
  for (const auto& [name, type] : types) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Do(std::string("return LuaFramework.LuaHelper.GetType(") + name + ") == " + type), Values{true});
  }
  EXPECT_EQ(Do("return type(LuaFramework.LuaHelper.GetType('MusicManager'))"), Values{"table"});

  // C++ turns \\0 into \0, which Lua reads as a zero byte: a, b, zero, c makes 4 bytes. A relay
  // that stopped at the zero would deliver 2.
  Do("LuaFramework.LuaHelper.OnJsonCallFunc('{}', Rec); LuaFramework.LuaHelper.OnCallLuaFunc('ab\\0c', Rec)");
  EXPECT_EQ(Run(lua, "return got[1], #got[2]"), (Values{"{}", 4}));
  EXPECT_EQ(Lines(LogLevel::Warning),
            (std::vector<std::string>{"OnJsonCallback data:>>{} lenght:>>2", "OnCallLuaFunc length:>>4"}));
}

// Reachability belongs to the device settings the engine is built from, so it is passed up through
// the constructors and not set inside a test. Carrier is static because it runs before the base
// class exists.
class UtilNetworkTest : public UtilSurfaceTest {
 protected:
  static engine::DeviceSettings Carrier() {
    engine::DeviceSettings d;
    d.reachability = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    return d;
  }
  UtilNetworkTest() : UtilSurfaceTest(Carrier()) {}
};

TEST_F(UtilNetworkTest, NetworkStatusFollowsTheReachability) {
  // NetAvailable and IsWifi are read as properties, without a call, while NetStatus is a function.
  EXPECT_EQ(Do("return U.NetStatus(), U.NetAvailable, U.IsWifi"), (Values{1, true, false}));
}

// Uses the default device settings; status 2 here stands against 1 on a carrier network.
TEST_F(UtilSurfaceTest, OnALocalNetworkTheDeviceIsOnWifi) {
  EXPECT_EQ(Do("return U.NetStatus(), U.NetAvailable, U.IsWifi"), (Values{2, true, true}));
}

}  // namespace
