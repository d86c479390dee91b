/*
 * Checks the helpers that take type names apart as plain strings: splitting off the assembly,
 * listing generic arguments, and comparing types while ignoring assemblies. The inputs are
 * literals, so each test stands alone and needs no engine.
 */
#include "engine/nrbf/TypeNames.h"

#include <gtest/gtest.h>

using namespace engine::nrbf;

namespace {

const std::string kString =
    "System.String, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

TEST(TypeNamesTest, SplitsAQualifiedNameIntoTypeAndAssembly) {
  EXPECT_EQ(BareName(kString), "System.String");
  EXPECT_EQ(AssemblyOf(kString), "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089");
  EXPECT_EQ(BareName("System.Int32"), "System.Int32");
  EXPECT_EQ(AssemblyOf("System.Int32"), "");
  // The argument brings its own commas inside the brackets, so the split has to fall on the first
  // comma outside them; a plain search for a comma would cut the name in the middle of the
  // argument.
  std::string generic = "System.Collections.Generic.List`1[[" + kString + "]], mscorlib";
  EXPECT_EQ(BareName(generic), "System.Collections.Generic.List`1[[" + kString + "]]");
  EXPECT_EQ(AssemblyOf(generic), "mscorlib");
}

TEST(TypeNamesTest, FindsGenericArgumentsInEveryWrittenForm) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
  };
  std::string nested = "System.Collections.Generic.Dictionary`2[[" + kString + "],[System.Boolean, mscorlib]]";
  const Case cases[] = {
      {"System.Collections.Generic.Dictionary`2[[" + kString + "],[System.Object, mscorlib]]",
       {kString, "System.Object, mscorlib"}},
      {"System.Collections.Generic.Dictionary`2[System.String,System.Int32]", {"System.String", "System.Int32"}},
      {"System.Collections.Generic.Dictionary`2[[" + kString + "],[" + nested + "]]", {kString, nested}},
      {"System.Collections.Generic.KeyValuePair`2[[A],[B]][]", {"A", "B"}},
      {"System.String", {}},
      {"Broken`2[[A],[B", {}},
      {"Broken`1[]", {}},
  };
  // A list that is empty or never closed gives no arguments at all, not a partial result: the case
  // ending in [B does not report A.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GenericArguments(c.name), c.args);
  }
  EXPECT_EQ(GenericDefinition(nested), "System.Collections.Generic.Dictionary`2");
}

TEST(TypeNamesTest, ComparesTypesWithoutTheirAssemblies) {
  EXPECT_TRUE(SameType(kString, "System.String"));
  // Assemblies are ignored inside the generic arguments as well, not just after the whole name.
  EXPECT_TRUE(SameType("D`2[[" + kString + "],[System.Object, mscorlib, Version=2.0.0.0]]",
                       "D`2[[System.String],[System.Object]]"));
  EXPECT_FALSE(SameType("System.String", "System.Object"));
  // An empty assembly counts as the core library, which fits AssemblyOf returning "" for an
  // unqualified name.
  EXPECT_TRUE(IsCoreLibrary(""));
  EXPECT_TRUE(IsCoreLibrary("mscorlib, Version=2.0.0.0"));
  EXPECT_FALSE(IsCoreLibrary("Game, Version=1.0.0.0"));
}

}  // namespace
