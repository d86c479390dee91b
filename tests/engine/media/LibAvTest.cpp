// The video libraries, opened on the first video: their names, a missing one,
// and a decoder that never opened anything.

#include "engine/media/LibAv.h"
#include "engine/media/VideoDecoder.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

// Building the names from the header versions ties the libraries loaded at run time to the ones
// compiled against.
TEST(LibAvTest, TheLibrariesAreNamedByTheHeadersMajorVersions) {
  const auto& names = libav::Sonames();
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[2], "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR));
  EXPECT_EQ(names[3], "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR));
  std::string error;
  const libav::Api* api = libav::Get(&error);
  ASSERT_NE(api, nullptr) << error;
  EXPECT_NE(api->avcodec_open2, nullptr);
  EXPECT_NE(api->avio_closep, nullptr);
  // The error pointer may be null, and a second call returns the same table.
  EXPECT_EQ(libav::Get(nullptr), api);  // one copy per process
}

TEST(LibAvTest, AMissingLibraryIsNamedInTheError) {
  std::vector<std::string> names = libav::Sonames();
  // One name is spoilt in a copy, and a local Api is filled, so the shared table stays as it was.
  names[2] = "libavcodec.so.999";
  libav::Api api;
  std::string error;
  EXPECT_FALSE(libav::Resolve(names, &api, &error));
  // Finding the text at position 0 makes this a prefix check. What follows the bracket is left
  // open.
  EXPECT_EQ(error.rfind("video needs libavcodec.so.999, which cannot be loaded (", 0), 0u) << error;
  EXPECT_NE(error.find("install the system's libavcodec package"), std::string::npos) << error;
  EXPECT_EQ(api.avcodec_open2, nullptr);
}

TEST(LibAvTest, ADecoderThatNeverOpenedClosesWithoutTheLibraries) {
  VideoDecoder decoder;
  EXPECT_FALSE(decoder.isOpen());
  decoder.Close();
  EXPECT_EQ(decoder.width(), 0);
}

}  // namespace
