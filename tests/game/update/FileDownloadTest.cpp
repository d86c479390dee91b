// Streamed downloads of the remote update against the static file server of
// the Python standard library on 127.0.0.1 (a server that is not ours).

#include "engine/assets/Hash128.h"
#include "engine/core/FileUtil.h"
#include "game/update/DownloadWriter.h"
#include "game/update/FileDownload.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

using LuaFramework::DownloadWriter;
using LuaFramework::FileDownload;
using testing_support::LocalServer;
using testing_support::StepUntil;
using testing_support::TempDir;
using testing_support::TestEngine;
namespace fs = engine::fs;

namespace {

// Downloads one large file from a local static server while the shared writer is blocked, to show
// that the transfer pauses and later completes with the right bytes. Noise() supplies the content,
// computed from each byte's index, so the expected MD5 and the final comparison use the same data.
// The engine must be stepped for a download to move on, which Finish() does until it is done or
// time runs out.
std::string Noise(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 2654435761u) >> 13);
  return s;
}

class FileDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.ok()); }
  bool Finish(FileDownload& download, double seconds = 60.0) {
    return StepUntil(
        engine, [&] { return download.isDone(); }, seconds);
  }
  TempDir served;
  TempDir data;
  // Declared after served, whose path it needs, and so destroyed before that directory.
  LocalServer server{LocalServer::StaticFiles(served.path())};
  TestEngine engine;
};

TEST_F(FileDownloadTest, ALargeFileArrivesWholeWhenTheWriterFallsBehind) {
  const std::string big = Noise(128u << 20);
  served.Write("big.bin", big);
  // The writer is held until the transfer has had to wait for it.
  std::promise<void> gate;
  // This task occupies the writer until the gate opens. The future is shared because the stored
  // callable may have to be copyable.
  DownloadWriter::Instance().Post([held = gate.get_future().share()] { held.wait(); });
  FileDownload download(server.Url("/big.bin"), data / "big.bin", engine::Md5Hex(big),
                        static_cast<int64_t>(big.size()));
  download.Send();
  ASSERT_TRUE(StepUntil(engine, [&] { return download.waitingForWriter(); }));
  EXPECT_LT(download.downloadedBytes(), big.size());
  gate.set_value();
  ASSERT_TRUE(Finish(download));
  EXPECT_EQ(download.result(), engine::WebRequest::Result::Success) << download.error();
  std::optional<std::string> written = fs::ReadFile(data / "big.bin");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->size(), big.size());
  // Compared as a bool, so a failure doesn't print 128 MiB.
  EXPECT_TRUE(*written == big);
  EXPECT_FALSE(fs::Exists(data / "big.bin.part"));
}

}  // namespace
