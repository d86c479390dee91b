// Streamed, verified downloads against the static file server of
// the Python standard library on 127.0.0.1 (a server that is not ours).

#include "engine/assets/Hash128.h"
#include "engine/core/FileUtil.h"
#include "engine/web/DownloadWriter.h"
#include "engine/web/FileDownload.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <string>

using engine::DownloadWriter;
using engine::FileDownload;
using testing_support::LocalServer;
using testing_support::StepUntil;
using testing_support::TempDir;
using testing_support::TestEngine;
namespace fs = engine::fs;

namespace {

// Repeatable filler: the product is shifted down and cut to one byte, so byte 0 is 0, byte 1 is
// 187, and neighbours differ. A lost or doubled byte therefore shows in the comparison. The
// pattern repeats after 2^21 bytes.
std::string Noise(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 2654435761u) >> 13);
  return s;
}

class FileDownloadTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
  // that did not start.
  void SetUp() override { ASSERT_TRUE(server.ok()); }
  bool Finish(FileDownload& download, double seconds = 60.0) {
    return StepUntil(
        engine, [&] { return download.isDone(); }, seconds);
  }
  // Declared before the server, which is constructed from its path. Destruction runs the other
  // way: engine, server, then the directories.
  TempDir served;
  TempDir data;
  LocalServer server{LocalServer::StaticFiles(served.path())};
  TestEngine engine;
};

TEST_F(FileDownloadTest, ALargeFileArrivesWholeWhenTheWriterFallsBehind) {
  const std::string big = Noise(128u << 20);
  served.Write("big.bin", big);
  // The writer is held until the transfer has had to wait for it.
  std::promise<void> gate;
  // Posted before Send, so that the download's writes queue up behind the blocked task. If an
  // assertion returns early, destroying the promise still ends the wait.
  DownloadWriter::Instance().Post([held = gate.get_future().share()] { held.wait(); });
  FileDownload download(server.Url("/big.bin"), data / "big.bin", engine::Md5Hex(big),
                        static_cast<int64_t>(big.size()));
  download.Send();
  ASSERT_TRUE(StepUntil(engine, [&] { return download.waitingForWriter(); }));
  // Has to be read before the gate opens, while the rest of the body cannot yet have been taken
  // in.
  EXPECT_LT(download.downloadedBytes(), big.size());
  gate.set_value();
  ASSERT_TRUE(Finish(download));
  EXPECT_EQ(download.result(), engine::WebRequest::Result::Success) << download.error();
  std::optional<std::string> written = fs::ReadFile(data / "big.bin");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->size(), big.size());
  // EXPECT_TRUE keeps 128 MiB of bytes out of the failure message.
  EXPECT_TRUE(*written == big);
  EXPECT_FALSE(fs::Exists(data / "big.bin.part"));
}

TEST_F(FileDownloadTest, TheMd5DecidesInEitherCaseAndAWrongListedSizeIsOnlyAWarning) {
  const std::string body = "bundle bytes";
  std::string upper = engine::Md5Hex(body);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  served.Write("f.bin", body);
  // The body is 12 bytes long, so 5 and 400 are wrong sizes on either side. With a matching MD5
  // they cost a warning; a wrong MD5 loses the file even when the size is right.
  struct Case {
    const char* what;
    std::string md5;
    int64_t size;
    std::string error;  // "" when the file is kept
    bool warned;
  } cases[] = {
      {"lower case", engine::Md5Hex(body), 12, "", false},
      {"upper case", upper, 12, "", false},
      {"listed smaller", engine::Md5Hex(body), 5, "", true},
      {"listed larger", upper, 400, "", true},
      {"other bytes", engine::Md5Hex("other"), 12,
       "f.bin has MD5 " + engine::Md5Hex(body) + ", its listed MD5 is " + engine::Md5Hex("other"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears away the previous case's file and log, so that a kept file or a warning can come from
    // this case alone.
    fs::RemoveAll(data / "f.bin");
    engine.log().Clear();
    FileDownload download(server.Url("/f.bin"), data / "f.bin", c.md5, c.size);
    download.Send();
    ASSERT_TRUE(Finish(download));
    EXPECT_EQ(download.error(), c.error);
    EXPECT_EQ(fs::ReadFile(data / "f.bin").value_or("<missing>"), c.error.empty() ? body : "<missing>");
    std::vector<std::string> warnings = engine.log().Texts(engine::LogLevel::Warning);
    std::string warning =
        "f.bin has 12 bytes, its listed size is " + std::to_string(c.size) + "; its MD5 matches, so it is kept";
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), c.warned ? 1 : 0);
  }
}

TEST_F(FileDownloadTest, ABodyFarBeyondItsListedSizeIsCutOff) {
  // With a listed size of 12 this is one byte more than the slack allows. The MD5 given below is
  // that of the whole body, so size is the one ground for refusal.
  const std::string endless(FileDownload::kSizeSlack + 13, 'x');
  served.Write("f.bin", endless);
  FileDownload download(server.Url("/f.bin"), data / "f.bin", engine::Md5Hex(endless), 12);
  download.Send();
  ASSERT_TRUE(Finish(download));
  EXPECT_TRUE(download.isNetworkError());
  EXPECT_EQ(download.error(), "f.bin is larger than its listed size 12");
  EXPECT_FALSE(fs::Exists(data / "f.bin"));
  EXPECT_FALSE(fs::Exists(data / "f.bin.part"));
}

}  // namespace
