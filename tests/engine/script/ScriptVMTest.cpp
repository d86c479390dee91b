// The VM itself: libraries, the loader, lookups, calls, errors, references and
// closing, driven by real scripts.

#include "engine/core/FileUtil.h"
#include "engine/script/ScriptVM.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine::script;
using testing_support::TestEngine;

namespace {

class ScriptVMTest : public ::testing::Test {
 protected:
  TestEngine engine;
  ScriptVM vm;
};

TEST_F(ScriptVMTest, Smoke) {
  vm.OpenLibs();
  auto r = vm.DoString("local c = require 'cjson'; return c.encode({1,2}), bit.band(7, 3), Engine.Vector3.New(1,2,3)");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(*r[0].AsString(), "[1,2]");
  EXPECT_EQ(*r[1].AsNumber(), 3);
  EXPECT_EQ(r[2].AsVector3()->z, 3);
}

}  // namespace
