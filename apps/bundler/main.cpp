// bundler: builds asset bundles and resource lists.
//
//   bundler build <source folder> <description.json> <output folder>
//   bundler list <resource folder> <resource version> [platform]
//   bundler publish [--force] <resource folder> <resource version> <output folder> [platform]
//   bundler check <scene file>...
//   bundler components
//
// "build" writes every bundle of the description and the manifest bundle below
// the output folder; "list" writes <platform>_files.txt (platform "Android" by
// default) into the resource folder; "publish" lays out a content server folder
// (Publisher.h); it refuses a version that is not newer than the folder's
// unless --force; "check" checks scene files against the component registry,
// as "build" checks every prefab it packs; "components" prints the scene
// format's reference (docs/scene-format.md). Errors go to stderr, one per line; the exit
// status is 0 on success, 1 on errors, 2 on bad usage.

#include "apps/bundler/BundleBuilder.h"
#include "apps/bundler/Publisher.h"
#include "apps/bundler/ResourceList.h"
#include "apps/bundler/SceneReference.h"
#include "engine/EngineTypes.h"
#include "game/GameTypes.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

int Usage() {
  std::fputs(
      "usage: bundler build <source folder> <description.json> <output folder>\n"
      "       bundler list <resource folder> <resource version> [platform]\n"
      "       bundler publish [--force] <resource folder> <resource version> <output folder> [platform]\n"
      "       bundler check <scene file>...\n"
      "       bundler components\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  // Prefabs and scenes are checked against every type the client knows.
  engine::RegisterEngineTypes();
  LuaFramework::RegisterGameTypes();
  std::string_view command = argv[1];
  if (command == "components" && argc == 2) {
    std::fputs(bundler::SceneFormatReference().c_str(), stdout);
    return 0;
  }
  if (command == "check" && argc > 2) {
    std::vector<std::string> errors;
    bool ok = bundler::CheckSceneFiles(std::vector<std::string>(argv + 2, argv + argc), &errors);
    for (const std::string& e : errors) std::fprintf(stderr, "bundler: %s\n", e.c_str());
    return ok ? 0 : 1;
  }
  bool force = false;
  if (command == "publish" && argc > 2 && std::string_view(argv[2]) == "--force") {
    force = true;
    // The rest reads as without the flag.
    for (int i = 2; i + 1 < argc; ++i) argv[i] = argv[i + 1];
    --argc;
  }
  if (command == "build" && argc == 5) {
    bundler::BuildResult result = bundler::BuildBundles(argv[2], argv[3], argv[4]);
    for (const std::string& e : result.errors) std::fprintf(stderr, "bundler: %s\n", e.c_str());
    for (const std::string& w : result.written) std::printf("%s\n", w.c_str());
    return result.ok ? 0 : 1;
  }
  if ((command == "list" && (argc == 4 || argc == 5)) || (command == "publish" && (argc == 5 || argc == 6))) {
    std::string_view v = argv[3];
    int64_t version = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), version);
    if (ec != std::errc() || end != v.data() + v.size()) {
      std::fprintf(stderr, "bundler: the resource version must be an integer, not '%s'\n", argv[3]);
      return 1;
    }
    if (command == "publish") {
      std::vector<std::string> errors;
      bool ok = bundler::Publish(argv[2], version, argv[4], argc == 6 ? argv[5] : "Android", force, &errors);
      for (const std::string& e : errors) std::fprintf(stderr, "bundler: %s\n", e.c_str());
      return ok ? 0 : 1;
    }
    std::string platform = argc == 5 ? argv[4] : "Android";
    std::string error;
    if (!bundler::WriteResourceList(argv[2], version, platform, &error)) {
      std::fprintf(stderr, "bundler: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  return Usage();
}
