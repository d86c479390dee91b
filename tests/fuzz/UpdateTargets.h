/*
 * Runs arbitrary bytes through the parsers and the unzip code of the update pipeline and checks
 * that accepted input keeps its promises. The check file and resource list are parsed in memory,
 * while "Config.txt" and archives are first written to disk and read by the code under test. Two
 * targets guard the file system: list names are resolved against a prepared root, and archives are
 * unpacked inside a fence that is searched afterwards. Refused input simply ends a run, whereas a
 * broken rule goes to Violated.
 */
#pragma once
// Fuzz targets of the update pipeline's inputs: the check file, the resource
// list, "Config.txt" and zip archives. Included by FuzzTargets.h.

#include "engine/archive/ZipEntry.h"
#include "engine/archive/ZipWriter.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "game/data/IUnzipCallback.h"
#include "game/data/ZipUtility.h"
#include "game/framework/AppConst.h"
#include "game/update/GameManager.h"
#include "game/update/UpdateFiles.h"
#include "tests/fuzz/FuzzSupport.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_targets {

// ---- the check file ("check.now"): sections and lines ----

inline void RunCheckFile(std::string_view input) {
  FuzzEngine();
  std::optional<std::string> chunk = LuaFramework::GameManager::ExtractContentChunk(input);
  if (!chunk) return;
  // The body has to be one unbroken piece of the input; text that was joined or altered on the way
  // would not be found.
  if (input.find(*chunk) == std::string_view::npos) Violated("a section body that is not part of the file");
  LuaFramework::GameManager::ParseChunkLine(*chunk);
}

inline std::vector<std::string> CheckFileSeeds() {
  // The section alone, the section after another one with a note and uneven fields, a header with
  // no line break behind it, and a header that is never closed.
  return {"[Official]\ndefault,9.9.9,0,center,declare,on\n",
          "[Other]\nx,1,1,a,b\n[Official]\n# note\ncom.game417.client,1.0.0,1, c ,d,\ndefault,2,0,e,f,on\n",
          "[Official]default,1,0\n[", "[]\n[Official"};
}

// ---- the resource list: accepted names stay inside the data directory ----

// The data directory of the list, with a link inside it that leads out.
inline const std::string& ListRoot() {
  static const std::string root = [] {
    std::string dir = ScratchDir() + "/list-root";
    engine::fs::CreateDirectories(dir + "/sub");
    engine::fs::CreateDirectories(ScratchDir() + "/list-outside");
    std::error_code ec;
    // The error is taken into ec and ignored, so a link that already exists does not throw.
    std::filesystem::create_directory_symlink(ScratchDir() + "/list-outside", dir + "/link", ec);
    return dir;
  }();
  return root;
}

// Whether name, as a list writes it below root, stays below root: by its text
// and by what the existing part of the path resolves to.
inline bool StaysInside(const std::string& root, const std::string& name) {
  namespace stdfs = std::filesystem;
  const stdfs::path base = stdfs::path(root).lexically_normal();
  // Removes the dots by text alone: "sub/../../x" becomes a sibling of the root and fails, though
  // it starts inside.
  const stdfs::path full = (base / name).lexically_normal();
  auto inside = [](const stdfs::path& dir, const stdfs::path& p) {
    // Compares whole path elements, so "list-root2" does not count as inside "list-root". The
    // second condition rejects the directory itself: a name has to lead to something below it.
    auto [d, q] = std::mismatch(dir.begin(), dir.end(), p.begin(), p.end());
    return d == dir.end() && q != p.end();
  };
  // The absolute case has to be asked separately, because joining an absolute path with / discards
  // the base and could still give a path below it.
  if (stdfs::path(name).is_absolute() || !inside(base, full)) return false;
  std::error_code ec;
  // Resolves links in the part that exists and keeps the rest as text, so "link/evil" turns into a
  // path in list-outside. The base is resolved too, as the scratch folder may itself be reached
  // through a link. A path that cannot be resolved counts as outside.
  const stdfs::path real = stdfs::weakly_canonical(full, ec);
  return !ec && inside(stdfs::weakly_canonical(base, ec), real);
}

inline void RunResourceList(std::string_view input) {
  std::string badLine;
  // The same root goes to the parser and to StaysInside; with two different ones the check would
  // say nothing about the parser's decision.
  auto table = LuaFramework::UpdateFiles::ParseEntries(input, "Lua32/", ListRoot(), &badLine);
  if (!table) return;
  for (const auto& file : table->entries()) {
    if (!StaysInside(ListRoot(), file.Name)) Violated("an accepted list name lands outside the data directory");
    if (file.Size < 0) Violated("an accepted list size is negative");
  }
}

inline std::vector<std::string> ResourceListSeeds() {
  // After two ordinary lists, one with CRLF and blank lines, each seed holds one bad entry: a name
  // through the link, two climbing with "..", an absolute one, a negative size, and a size beyond
  // 64 bits.
  return {"15|2|Android\nui.assetbundle|0123456789abcdef0123456789abcdef|12\nLua64/Main.lua|abc|3\n",
          "3|1|iOS\r\nsub/a.txt|x|1\r\n\r\nLua32/skip|y|z\r\n",
          "1|1|Android\nlink/evil|m|1\n",
          "1|1|Android\n../x|m|1\n",
          "1|1|Android\nsub/../../x|m|1\n",
          "1|1|Android\n/etc/x|m|1\n",
          "1|1|Android\na|m|-1\n",
          "1|1|Android\na|m|99999999999999999999\n"};
}

// ---- "Config.txt": the published version ----

// Hosts the routine that reads the package's "Config.txt".
class ConfigReader : public engine::Behaviour {
  ENGINE_TYPE(ConfigReader)
};

inline void RunConfigTxt(std::string_view input) {
  FuzzEngine();
  // Manager and host are kept for the whole process, since the routine started below runs from
  // both over many engine steps.
  static LuaFramework::GameManager* manager = new LuaFramework::GameManager();
  static ConfigReader* host = engine::GameObject::Create("fuzz-config")->AddComponent<ConfigReader>();
  static const bool folder = engine::fs::CreateDirectories(engine::Application::packageContentPath());
  if (!folder || !engine::fs::WriteFile(engine::Application::packageContentPath() + "/Config.txt", input))
    Violated("cannot lay out Config.txt");
  const std::string before = "version-before";
  // The version is global and keeps the value of the previous input, so it is set to a known text
  // first; otherwise an unwanted change could not be told from an old one.
  LuaFramework::AppConst::PubVer() = before;
  engine::RoutineHandle reading = host->StartRoutine(manager->LoadDefaultConfig());
  // The file is read by a routine, so the version may be compared only after it has ended.
  StepUntil([&] { return !reading.running(); });
  std::vector<std::string_view> parts = LuaFramework::UpdateFiles::Split(input, '|');
  const std::string& now = LuaFramework::AppConst::PubVer();
  // Exactly three fields must set the version to the third: "417|demo|1.00" gives "1.00". With any
  // other count, such as "417|demo", it has to stay as it was.
  if (parts.size() == 3 && now != parts[2]) Violated("Config.txt of three fields without its version");
  if (parts.size() != 3 && now != before) Violated("a malformed Config.txt changed the version");
}

inline std::vector<std::string> ConfigTxtSeeds() { return {"417|demo|1.00", "417|demo", "a|b|c|d", "||", ""}; }

// ---- zip archives: nothing lands outside the target folder ----

class QuietUnzip : public IUnzipCallback {
 public:
  void OnUnzipBefore(int64_t) override {}
  // Gives the same answer for every entry, so which names are refused does not depend on this
  // callback.
  bool OnPreUnzipEntry(const engine::ZipEntry&) override { return true; }
  void OnPostUnzipEntry(const engine::ZipEntry&, bool) override {}
  void OnUnzipAfter() override {}
};

// Unpacks the archive into a folder of a fenced folder; then nothing but that
// folder may hold anything, and no link may have been made.
inline void UnzipFenced(const std::string& archive, const std::string& password) {
  namespace stdfs = std::filesystem;
  static const std::string fence = ScratchDir() + "/zip-fence";
  static const std::string target = fence + "/out";
  // The fence is emptied before each archive, because a file left by an earlier one would be
  // blamed on this one. A failure here throws and does not call Violated.
  if (!engine::fs::RemoveAll(fence) || !engine::fs::CreateDirectories(target))
    throw std::runtime_error("cannot lay out the unzip target below " + fence);  // the machine's fault, not unzip's
  QuietUnzip callback;
  try {
    // A refusal may come after some entries were unpacked, so the checks below run in that case
    // too.
    ZipUtility::Unzip(archive, target, password, &callback);
  } catch (const std::runtime_error&) {
    // The documented refusal of an archive or entry that cannot be unpacked.
  }
  std::error_code ec;
  if (!stdfs::is_directory(target, ec)) Violated("unzip removed its target folder");
  const stdfs::path real(target);
  for (auto it = stdfs::recursive_directory_iterator(fence, ec); !ec && it != stdfs::recursive_directory_iterator();
       it.increment(ec)) {
    const stdfs::path& p = it->path();
    if (it->is_symlink()) Violated("unzip made a symbolic link");
    if (p == target) continue;
    // A path below the target begins with all of the target's elements. For fence/escape.txt the
    // comparison stops at "out", which leaves r short of the end and marks a stray file.
    auto [r, q] = std::mismatch(real.begin(), real.end(), p.begin(), p.end());
    if (r != real.end()) Violated("unzip wrote outside the target folder");
  }
}

inline void RunZipArchive(std::string_view input) {
  static const std::string archive = ScratchDir() + "/zip-input.zip";
  engine::fs::WriteFile(archive, input);
  // Each archive is unpacked twice, the second time with the password that locks one of the seeds,
  // so encrypted entries can also be decoded.
  for (const char* password : {"", "417"}) UnzipFenced(archive, password);
}

inline std::vector<std::string> ZipArchiveSeeds() {
  std::vector<std::string> seeds;
  const std::string path = ScratchDir() + "/zip-seed.zip";
  auto pack = [&](const std::string& password, std::vector<std::pair<std::string, std::string>> files) {
    {
      // The writer is closed and destroyed at the end of this block, before the file is read back;
      // read earlier, the archive could be incomplete. All seeds reuse the same path.
      engine::ZipWriter writer(path, 6, password);
      for (const auto& [name, content] : files) {
        engine::ZipEntry entry;
        entry.name = name;
        entry.size = static_cast<int64_t>(content.size());
        // A trailing slash marks a folder. Names must not be empty, since back() needs a last
        // character.
        entry.type = name.back() == '/' ? engine::ZipEntry::Type::Directory : engine::ZipEntry::Type::File;
        writer.BeginEntry(entry);
        writer.Write(content.data(), content.size());
        writer.EndEntry();
      }
      writer.Close();
    }
    seeds.push_back(engine::fs::ReadFile(path).value_or(""));
  };
  pack("", {{"dir/", ""}, {"dir/a.txt", "hello"}, {"b.lua", std::string(300, 'x')}});
  pack("417", {{"secret.txt", "locked text"}});
  // Both climbing names would land in the fence beside "out", where UnzipFenced looks; the third
  // name is absolute.
  pack("", {{"../escape.txt", "out"}, {"dir/../../escape2.txt", "out"}, {"/abs.txt", "abs"}});
  return seeds;
}

}  // namespace fuzz_targets
