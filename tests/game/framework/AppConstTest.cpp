/*
 * Checks the process-wide path roots and settings against devices made up by the tests. Each test
 * builds a TestEngine from device settings first and only then calls the reset functions, so that
 * the static values are worked out for that device and not for the one before it. The last test
 * writes through the references the accessors return, resets again and expects the starting values
 * back.
 */
#include "game/framework/AppConst.h"
#include "game/framework/BuildSettings.h"
#include "game/framework/LuaConst.h"
#include "tests/game/framework/ScopedBuildSetting.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <optional>

using namespace LuaFramework;
using testing_support::TestEngine;

namespace {

// The root and package are fixed so that the tables can spell out whole paths. On Android the
// package is the apk file itself, elsewhere a directory, which is why only the Android content
// paths carry "!/assets/".
engine::DeviceSettings Device(engine::RuntimePlatform platform, int wordSize) {
  engine::DeviceSettings d;
  d.platform = platform;
  d.wordSize = wordSize;
  d.identifier = "com.demo.app";
  d.root = "/dev";
  d.package = platform == engine::RuntimePlatform::Android ? "/pkg/base.apk" : "/pkg/App";
  return d;
}

struct RootsCase {
  const char* name;
  engine::RuntimePlatform platform;
  int wordSize;
  const char* subPath;
  const char* contentPath;
  const char* contentUrl;
  const char* dataPath;
  const char* luaResDir;
};

TEST(AppConstTest, PathRootsFollowThePlatformAndScriptsTheProcessWordSize) {
  const RootsCase cases[] = {
      {"android 64", engine::RuntimePlatform::Android, 64, "Android", "/pkg/base.apk!/assets/",
       "jar:file:///pkg/base.apk!/assets/", "/dev/Android/data/com.demo.app/files/",
       "/dev/Android/data/com.demo.app/files/Android/Lua64"},
      {"android 32-bit process", engine::RuntimePlatform::Android, 32, "Android", "/pkg/base.apk!/assets/",
       "jar:file:///pkg/base.apk!/assets/", "/dev/Android/data/com.demo.app/files/",
       "/dev/Android/data/com.demo.app/files/Android/Lua32"},
      {"ios", engine::RuntimePlatform::Ios, 64, "iOS", "/pkg/App/assets/", "file:///pkg/App/assets/", "/dev/Documents/",
       "/dev/Documents/Android/Lua64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine engine(Device(c.platform, c.wordSize));
    // The engine of the previous row is gone by now, so both sets of statics must be worked out
    // again before anything is read.
    AppConst::ResetForNewDevice();
    LuaConst::ResetForNewDevice();
    EXPECT_TRUE(AppConst::HasPathRoots());
    EXPECT_EQ(AppConst::SubPath(), c.subPath);
    EXPECT_EQ(AppConst::AppContentPath(), c.contentPath);
    EXPECT_EQ(AppConst::AppContentUrl(), c.contentUrl);
    EXPECT_EQ(AppConst::AppDataPath(), c.dataPath);
    EXPECT_EQ(AppConst::AppDataUrl(), std::string("file://") + c.dataPath);
    EXPECT_EQ(LuaConst::luaResDir(), c.luaResDir);
  }
}

TEST(AppConstTest, OtherPlatformsHaveNoPathRoots) {
  TestEngine engine(Device(engine::RuntimePlatform::Linux, 64));
  AppConst::ResetForNewDevice();
  EXPECT_FALSE(AppConst::HasPathRoots());
  EXPECT_EQ(AppConst::AppDataPath(), "");
}

TEST(AppConstTest, ANewDeviceStartsFromTheInitialSettingsWhateverTheLastOneWrote) {
  TestEngine engine(Device(engine::RuntimePlatform::Android, 64));
  const std::string builtIn = BuildSettings::Get(BuildSettings::kCheckHost);
  // Held in an optional so that the override can end before the test does and the last check can
  // see the restored value.
  std::optional<testing_support::ScopedBuildSetting> host;
  host.emplace(BuildSettings::kCheckHost, "10.0.0.2:99");
  ASSERT_TRUE(host->known());
  EXPECT_FALSE(testing_support::ScopedBuildSetting("NoSuchSetting", "x").known());
  EXPECT_EQ(BuildSettings::Get("NoSuchSetting"), "");
  AppConst::ResetForNewDevice();
  // Every value written here differs from its starting value, so a setting the reset skipped would
  // show up below.
  AppConst::PubVer() = "2.00";
  AppConst::WebUrl() = "http://content.example/";
  AppConst::CheckUrl() = "elsewhere";
  AppConst::logFlag() = false;
  AppConst::needUpdate() = false;
  AppConst::AppStoreCheck() = true;
  AppConst::Abp() = true;
  AppConst::CenterUrl() = "center";
  AppConst::DeclareUrl() = "declare";
  AppConst::ResetForNewDevice();
  EXPECT_EQ(AppConst::CheckUrl(), "http://10.0.0.2:99/417/") << "the check host is a build setting";
  EXPECT_EQ(AppConst::PubVer(), "1.00");
  EXPECT_FALSE(AppConst::WebUrl().has_value());
  EXPECT_TRUE(AppConst::logFlag());
  EXPECT_TRUE(AppConst::needUpdate());
  EXPECT_FALSE(AppConst::AppStoreCheck() || AppConst::Abp());
  EXPECT_EQ(AppConst::CenterUrl(), "");
  EXPECT_EQ(AppConst::DeclareUrl(), "");
  host.reset();
  EXPECT_EQ(BuildSettings::Get(BuildSettings::kCheckHost), builtIn) << "the test leaves the built-in value";
}

}  // namespace
