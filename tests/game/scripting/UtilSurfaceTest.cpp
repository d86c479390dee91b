// Util's time, hashing, formatting, network and cache operations, and
// LuaHelper, called from scripts.

#include "engine/core/FileUtil.h"
#include "game/audio/MusicManager.h"
#include "game/data/AppDataUtil.h"
#include "game/scripting/Util.h"
#include "game/ui/panels/PanelManager.h"
#include "tests/game/scripting/ScriptingFixture.h"

#include <chrono>

namespace {

using engine::LogLevel;
using engine::script::ScriptValue;
using namespace LuaFramework;
using Values = std::vector<ScriptValue>;

class UtilSurfaceTest : public testing_support::ScriptingFixture {
 protected:
  // Rec joins its arguments with spaces and appends them to the global got, which lets a later
  // chunk see what a callback received. The log is cleared last, so tests that compare whole lists
  // of messages do not see those of the start.
  explicit UtilSurfaceTest(engine::DeviceSettings device = {}) : ScriptingFixture(std::move(device)) {
    WriteScript("Main.lua", R"(
      got = {}
      function Rec(...) got[#got + 1] = table.concat({...}, ' ') end
      function Main() end)");
    lua = AddLuaManager();
    lua->InitStart();
    engine.log().Clear();
  }
  ~UtilSurfaceTest() override { AppDataUtil::ForgetAll(); }
  // U is local to one chunk, so it is declared again before each piece of code; globals such as
  // got stay between calls.
  Values Do(const std::string& code) { return Run(lua, "local U = LuaFramework.Util; " + code); }

  LuaManager* lua;
};

TEST_F(UtilSurfaceTest, NumberStringSwitchesToMegabytesAtOneMegabyte) {
  // The unit is chosen by the byte count before rounding: 1048575 / 1024 is 1023.999, printed as
  // 1024.00KB, while one byte more gives 1.00MB. 1536 / 1024 gives 1.50KB.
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
  // Two values come back, the hash and the size in bytes, here 3 for "abc". A missing file raises
  // no error and reports size 0.
  EXPECT_EQ(Do("return U.md5file('" + path + "')"), (Values{"900150983cd24fb0d6963f7d28e17f72", 3}));
  EXPECT_EQ(Do("return U.md5file('" + path + ".missing')"), (Values{"", 0}));
  EXPECT_EQ(Do("return U.GetFileText('" + path + "')"), Values{"abc"});
}

TEST_F(UtilSurfaceTest, GetTimeIsTheWallClockInMilliseconds) {
  using namespace std::chrono;
  // Taken before the script runs and cut to whole milliseconds, so the script's time cannot be
  // lower unless the clock is set back. The five seconds above it leave room for a slow machine.
  double before = static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  double t = *Do("return U.GetTime()").at(0).AsNumber();
  EXPECT_GE(t, before);
  EXPECT_LT(t, before + 5000);
}

TEST_F(UtilSurfaceTest, TheSecondRegistrationAddsToTheSameClass) {
  // If a later registration replaced the class table, one of these functions would be gone and its
  // type would be "nil".
  EXPECT_EQ(Do("return type(U.CallMethod), type(U.md5), U.New() ~= nil"), (Values{"function", "function", true}));
}

TEST_F(UtilSurfaceTest, ClearCacheRemovesTheDataDirectory) {
  engine::fs::WriteFile(AppConst::AppDataPath() + "x/y.txt", std::string("1"));
  // Makes sure there is a directory to remove; otherwise the check after ClearCache would pass
  // without proving anything.
  ASSERT_TRUE(engine::fs::IsDirectory(AppConst::AppDataPath()));
  Do("U.ClearCache()");
  EXPECT_FALSE(engine::fs::IsDirectory(AppConst::AppDataPath()));
  Do("U.ClearMemory()");
}

TEST_F(UtilSurfaceTest, LuaHelperReachesTheRegisteredManagersAndRelaysData) {
  // Asked before any panel manager is added, so the script gets nil and no error.
  EXPECT_EQ(Do("return LuaFramework.LuaHelper.GetPanelManager()"), Values{nullptr});
  auto* pm = AppFacade::Instance().AddManager<PanelManager>(ManagerName::Panel);
  auto* music = AppFacade::Instance().AddManager<MusicManager>(ManagerName::Music);
  EXPECT_EQ(Do("return LuaFramework.LuaHelper.GetPanelManager(), LuaFramework.LuaHelper.GetMusicManager()"),
            (Values{pm, music}));
  EXPECT_EQ(Do("return LuaFramework.LuaHelper.GetMusicManager():GetSoundsStatus()"), Values{true});
  EXPECT_EQ(Do("return LuaFramework.LuaHelper.GetType('LuaBehaviour'), LuaFramework.LuaHelper.GetType('Nope')"),
            (Values{"LuaBehaviour", nullptr}));

  // Lua reads the second text as four bytes, a, b, zero and c. The length 4 in both got and the
  // log shows that it is not cut at the zero byte.
  Do("LuaFramework.LuaHelper.OnJsonCallFunc('{}', Rec); LuaFramework.LuaHelper.OnCallLuaFunc('ab\\0c', Rec)");
  EXPECT_EQ(Run(lua, "return got[1], #got[2]"), (Values{"{}", 4}));
  EXPECT_EQ(Lines(LogLevel::Warning),
            (std::vector<std::string>{"OnJsonCallback data:>>{} lenght:>>2", "OnCallLuaFunc length:>>4"}));
}

// Runs the same set-up on a device with a carrier connection. Carrier is static because its result
// is needed before the base class is constructed.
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
  EXPECT_EQ(Do("return U.NetStatus(), U.NetAvailable, U.IsWifi"), (Values{1, true, false}));
}

TEST_F(UtilSurfaceTest, OnALocalNetworkTheDeviceIsOnWifi) {
  // Uses the default device settings, which give status 2, against 1 for the carrier; the network
  // counts as available in both cases.
  EXPECT_EQ(Do("return U.NetStatus(), U.NetAvailable, U.IsWifi"), (Values{2, true, true}));
}

}  // namespace
