// What the client executable maps before main: the video libraries (and the
// hundred they pull in) wait for the first video.

#include "tests/support/Command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ClientStartTest, TheVideoLibrariesAreNotLoadedAtStart) {
  // What ldd prints: every library the dynamic loader maps at start.
  auto r =
      testing_support::RunCommand("LD_TRACE_LOADED_OBJECTS=1 " + std::string(TEST_BINARY_DIR) + "/apps/client/client");
  ASSERT_EQ(r.status, 0);
  ASSERT_NE(r.output.find("libc.so"), std::string::npos) << r.output;
  for (const char* lib : {"libavcodec.so", "libavformat.so", "libavutil.so", "libswscale.so"})
    EXPECT_EQ(r.output.find(lib), std::string::npos) << lib << " in\n" << r.output;
}

}  // namespace
