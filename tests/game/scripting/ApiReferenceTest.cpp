// docs/api/ is the reference generated from the script registrations of the
// whole system (engine and game classes): regenerating it must give the
// committed pages, so the reference cannot go stale.

#include "engine/core/FileUtil.h"
#include "engine/script/ApiReference.h"
#include "engine/script/ScriptVM.h"
#include "game/scripting/bind/LuaBinder.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

// The pages are generated in memory first. Then they are either written out, when UPDATE_API_DOCS
// asks for it, or compared with the stored ones.
TEST(ApiReferenceTest, TheCommittedPagesAreWhatTheRegistrationsGenerate) {
  testing_support::TestEngine engine;
  auto vm = engine::script::ScriptVM::Create();
  LuaFramework::RegisterLuaTypes(*vm);
  const auto pages = engine::script::ApiReferencePages(*vm);
  ASSERT_TRUE(pages.count("README.md"));
  // Has to be an ASSERT, because at() below throws when the page is missing.
  ASSERT_TRUE(pages.count("Engine.md"));
  EXPECT_NE(pages.at("Engine.md").find("## Engine.Text"), std::string::npos);

  const std::string dir = std::string(TEST_SOURCE_DIR) + "/docs/api";
  const char* update = std::getenv("UPDATE_API_DOCS");
  // Only names ending in .md are collected, so other files there are neither compared nor deleted.
  // The directory check keeps the iterator from throwing when docs/api doesn't exist yet.
  std::set<std::string> committed;
  if (std::filesystem::is_directory(dir))
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().extension() == ".md") committed.insert(entry.path().filename().string());
  // Unset, empty and "0" all mean compare.
  if (update && *update && std::string(update) != "0") {
    std::filesystem::create_directories(dir);
    // Pages of modules that are no longer registered are deleted, otherwise the next comparison
    // would fail on them.
    for (const auto& name : committed)
      if (!pages.count(name)) std::filesystem::remove(dir + "/" + name);
    for (const auto& [name, text] : pages) ASSERT_TRUE(engine::fs::WriteFileAtomic(dir + "/" + name, text));
    return;
  }
  for (const auto& [name, text] : pages) {
    auto stored = engine::fs::ReadFile(dir + "/" + name);
    ASSERT_TRUE(stored) << "docs/api/" << name << " is missing; UPDATE_API_DOCS=1 ctest -R ApiReference writes it";
    EXPECT_TRUE(*stored == text) << "docs/api/" << name
                                 << " differs from the registrations; UPDATE_API_DOCS=1 ctest -R ApiReference";
  }
  // The loop above finds missing or changed pages; this one finds leftover ones.
  for (const auto& name : committed)
    EXPECT_TRUE(pages.count(name)) << "docs/api/" << name << " documents a module nothing registers";
}

}  // namespace
