// Preferences read from a damaged file: each bad entry costs only itself.

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

// The engine is here for its captured log, where the loader's warnings are counted.
TEST(PreferencesTest, DamagedEntriesAreDroppedWithOneWarningAndTheRestLoad) {
  TestEngine engine;
  TempDir dir;
  // Each bad entry sits between good ones of every type.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"type not a string", R"({"type": 5, "value": 1})"},
      {"type an object", R"({"type": {"x": 1}, "value": 1})"},
      {"no type", R"({"value": 1})"},
      {"no value", R"({"type": "int"})"},
      {"not an object", R"([1, 2])"},
      {"null entry", R"(null)"},
      {"int too large", R"({"type": "int", "value": 1e40})"},
      {"int beyond 32 bits", R"({"type": "int", "value": 4294967296})"},
      {"unsigned beyond int", R"({"type": "int", "value": 18446744073709551615})"},
      {"float too large", R"({"type": "float", "value": 1e300})"},
      {"string holding a number", R"({"type": "string", "value": 3})"},
      {"unknown type", R"({"type": "bool", "value": true})"},
  };
  // Every case gets a file of its own, named after its label, with the bad entry placed after "i"
  // and before "f" and "s". A loader that stopped at the damage would lose the last two.
  for (const auto& [label, entry] : bad) {
    SCOPED_TRACE(label);
    std::string path = dir / (label + ".json");
    ASSERT_TRUE(fs::WriteFile(path, R"({"i": {"type": "int", "value": -7}, "bad": )" + entry +
                                        R"(, "f": {"type": "float", "value": 0.5},
                                           "s": {"type": "string", "value": "kept"}})"));
    // Warnings of the previous case are cleared before the constructor loads the file, so the
    // count below belongs to this load alone.
    engine.log().Clear();
    Preferences prefs(path);
    EXPECT_EQ(prefs.GetInt("i"), -7);
    EXPECT_EQ(prefs.GetFloat("f"), 0.5f);
    EXPECT_EQ(prefs.GetString("s"), "kept");
    // The entry must be gone, not converted. Cut to 32 bits, 4294967296 would turn into 0 and
    // 18446744073709551615 into -1, both of which look like real values.
    EXPECT_FALSE(prefs.HasKey("bad"));
    auto warnings = engine.log().Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("1 damaged entries were dropped, the first 'bad'"), std::string::npos) << warnings[0];
  }
}

// The counterpart of the damaged entries: the range check has to accept both limits themselves.
TEST(PreferencesTest, ValuesAtTheEdgesOfTheirTypesLoad) {
  TempDir dir;
  std::string path = dir / "edges.json";
  ASSERT_TRUE(fs::WriteFile(path, R"({"max": {"type": "int", "value": 2147483647},
                                      "min": {"type": "int", "value": -2147483648},
                                      "whole": {"type": "float", "value": 3}})"));
  Preferences prefs(path);
  EXPECT_EQ(prefs.GetInt("max"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would give a wider type.
  EXPECT_EQ(prefs.GetInt("min"), -2147483647 - 1);
  // The JSON parser takes 3 as an integer, so a float entry has to accept integers as well as
  // fractions.
  EXPECT_EQ(prefs.GetFloat("whole"), 3.0f);
}

}  // namespace

namespace {

// Each block opens a new store on the same file, so what it sees has been through the disk.
TEST(PreferencesTest, DeletionsAreSavedAndADeletionOfNothingWritesNothing) {
  TestEngine engine;
  TempDir dir;
  std::string path = dir / "prefs.json";
  {
    Preferences p(path);
    p.SetInt("a", 1);
    p.SetString("b", "two");
    ASSERT_TRUE(p.Save());
  }
  {
    Preferences p(path);
    p.DeleteKey("a");
    EXPECT_FALSE(p.HasKey("a"));
    ASSERT_TRUE(p.Save());
  }
  {
    Preferences p(path);
    EXPECT_FALSE(p.HasKey("a")) << "the deletion reached the file";
    EXPECT_EQ(p.GetString("b"), "two");
    // Nothing to delete: the file is not rewritten.
    ASSERT_TRUE(fs::WriteFile(path, "{\"b\": {\"type\": \"string\", \"value\": \"by hand\"}}"));
    // p loaded the file before it was replaced and still holds "two", so a new store is needed to
    // start from the text written by hand.
    Preferences q(path);
    q.DeleteKey("missing");
    ASSERT_TRUE(q.Save());
    // The comparison is byte for byte: a rewrite with the same values but other spacing would fail
    // it.
    EXPECT_EQ(*fs::ReadFile(path), "{\"b\": {\"type\": \"string\", \"value\": \"by hand\"}}");
    // Unlike the missing key, this removes "b", so the Save that follows has to write the file.
    q.DeleteAll();
    ASSERT_TRUE(q.Save());
    EXPECT_FALSE(Preferences(path).HasKey("b"));
  }
}

}  // namespace
