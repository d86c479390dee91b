/*
 * Turns a JSON description and a source folder into bundle files plus one manifest bundle that
 * records their hashes and dependencies. A Builder holds the state of one run: reading the
 * description fills the bundles and an index from source file to assets, resolving rewrites the
 * references inside JSON payloads through that index, and writing comes last. The order matters,
 * because a reference may point into a bundle described later. Problems found while reading or
 * resolving are collected as errors, and writing starts only when there are none.
 */
#include "apps/bundler/BundleBuilder.h"

#include "apps/bundler/SceneReference.h"
#include "apps/bundler/SourceTree.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Hash128.h"
#include "engine/core/FileUtil.h"
#include "engine/core/SceneValidator.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace bundler {
namespace {

using nlohmann::json;

// One packed file. The payload starts as the bytes of the source file; for JSON kinds
// ResolveReferences replaces it with the rewritten text.
struct Asset {
  std::string file;  // relative to the source root
  std::string name;
  std::string kind;
  std::string payload;
};

// Dependencies are a set, so a bundle referenced many times is recorded once and the names reach
// the manifest in sorted order.
struct Bundle {
  std::string name;
  std::vector<Asset> assets;
  std::set<std::string> dependencies;
};

// The full address of a packed asset, which is what a resolved reference is rewritten to.
struct Target {
  std::string bundle;
  std::string name;
  std::string kind;
};

// Keeps the dot and takes the last one: "ui/a.b.png" gives ".png". The case is kept, so ".PNG"
// finds no entry in KindOf.
std::string Extension(const std::string& file) {
  std::string base = engine::fs::FileNameOf(file);
  size_t dot = base.rfind('.');
  return dot == std::string::npos ? std::string() : base.substr(dot);
}

// Drops only the last extension, so "ui/a.b.png" gives "a.b". A name whose only dot comes first,
// such as ".lua", stays whole, because cutting there would leave an empty asset name.
std::string Stem(const std::string& file) {
  std::string base = engine::fs::FileNameOf(file);
  size_t dot = base.rfind('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// An empty result means the extension is unknown; ReadBundle then asks for an explicit kind.
std::string KindOf(const std::string& file) {
  static const std::map<std::string, std::string> kinds = {
      {".json", "Prefab"},     {".wav", "AudioClip"},       {".png", "Texture2D"},
      {".txt", "TextAsset"},   {".bytes", "TextAsset"},     {".lua", "TextAsset"},
      {".csv", "TextAsset"},   {".xml", "TextAsset"},       {".shadervariants", "ShaderVariantCollection"},
      {".mat", "Material"},    {".sprite", "Sprite"},       {".shader", "Shader"},
      {".tileset", "Tileset"}, {".tilemap", "TileMapData"},
  };
  auto it = kinds.find(Extension(file));
  return it == kinds.end() ? std::string() : it->second;
}

// Both the kind and the extension count: a .json file declared as TextAsset is packed byte for
// byte, without validation or reference rewriting.
bool HasJsonPayload(const Asset& a) {
  static const std::set<std::string> jsonFiles = {".json", ".shadervariants", ".mat", ".sprite", ".shader", ".tileset"};
  return a.kind != "TextAsset" && jsonFiles.count(Extension(a.file)) != 0;
}

class Builder {
 public:
  Builder(std::string source, std::string output) : source_(std::move(source)), output_(std::move(output)) {}

  BuildResult Run(const std::string& descriptionPath) {
    if (ReadDescription(descriptionPath)) {
      ResolveReferences();
      if (result_.errors.empty()) Write();
    }
    // Taken after Write, which can add errors of its own. In that case the result still lists the
    // files written before the failure.
    result_.ok = result_.errors.empty();
    return result_;
  }

 private:
  void Error(std::string text) { result_.errors.push_back(std::move(text)); }

  // Problems with the document as a whole stop here, while problems inside bundle entries
  // accumulate so that one run reports them together.
  bool ReadDescription(const std::string& path) {
    auto text = engine::fs::ReadFile(path);
    if (!text) {
      Error("cannot read the description " + path);
      return false;
    }
    json doc;
    try {
      doc = json::parse(*text);
    } catch (const json::parse_error& e) {
      // The parser counts bytes from one, hence the minus one to get an offset into the text.
      Error(fmt::format("{}: {}: not valid JSON", path, engine::JsonLines::Position(*text, e.byte - 1)));
      return false;
    }
    if (!doc.is_object()) {
      Error(path + ": the description is not a JSON object");
      return false;
    }
    platform_ = doc.value("platform", std::string("Android"));
    // The platform becomes the manifest bundle's file name, so a slash is refused to keep that
    // file directly in the output folder.
    if (!IsSafeRelativePath(platform_) || platform_.find('/') != std::string::npos) {
      Error("bad platform name '" + platform_ + "'");
      return false;
    }
    auto list = doc.find("bundles");
    if (list == doc.end() || !list->is_array()) {
      Error("the description has no bundle list");
      return false;
    }
    // Must come before ReadBundle, which searches this list. Its sorted order is what the binary
    // search relies on, and it also puts pattern matches in path order.
    files_ = ListFiles(source_);
    for (const json& entry : *list) ReadBundle(entry);
    return result_.errors.empty();
  }

  // An error in the bundle's own entry drops the whole bundle, while an error in one asset skips
  // that asset and goes on with the rest.
  void ReadBundle(const json& entry) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
      Error("a bundle without a name");
      return;
    }
    Bundle b;
    b.name = entry["name"].get<std::string>();
    if (!IsSafeRelativePath(b.name)) return Error(fmt::format("bad bundle name '{}'", b.name));
    // Both would be written to the same output path, so the manifest would replace the bundle.
    if (b.name == platform_) return Error(fmt::format("bundle '{}' has the manifest bundle's name", b.name));
    for (const auto& other : bundles_)
      if (other.name == b.name) return Error(fmt::format("bundle '{}' is described twice", b.name));
    auto assets = entry.find("assets");
    if (assets == entry.end() || !assets->is_array()) return Error(fmt::format("bundle '{}' lists no assets", b.name));
    // Assets are unique by name and kind together: bg.png and bg.sprite can both be called "bg",
    // but two Texture2D assets of that name cannot.
    std::set<std::pair<std::string, std::string>> seen;
    for (const json& item : *assets) {
      std::string file, name, kind;
      if (item.is_string()) {
        file = item.get<std::string>();
      } else if (item.is_object() && item.contains("file") && item["file"].is_string()) {
        file = item["file"].get<std::string>();
        name = item.value("name", std::string());
        kind = item.value("kind", std::string());
      } else {
        Error(fmt::format("bundle '{}': an asset entry without a file", b.name));
        continue;
      }
      std::vector<std::string> matches;
      if (file.find_first_of("*?") != std::string::npos) {
        for (const std::string& f : files_)
          if (MatchPath(file, f)) matches.push_back(f);
        if (matches.empty()) Error(fmt::format("bundle '{}': '{}' matches no file", b.name, file));
        if (!name.empty() && matches.size() > 1)
          Error(fmt::format("bundle '{}': '{}' names one asset but matches several files", b.name, file));
      } else if (!IsSafeRelativePath(file) || !std::binary_search(files_.begin(), files_.end(), file)) {
        Error(fmt::format("bundle '{}': no source file '{}'", b.name, file));
      } else {
        matches.push_back(file);
      }
      for (const std::string& f : matches) {
        // A given name or kind wins over the derived one. Plain "ui/bg.png" becomes asset "bg" of
        // kind Texture2D.
        Asset a{f, name.empty() ? Stem(f) : name, kind.empty() ? KindOf(f) : kind, {}};
        if (a.kind.empty()) {
          Error(fmt::format("bundle '{}': no kind for '{}' (add \"kind\")", b.name, f));
          continue;
        }
        if (!seen.emplace(a.name, a.kind).second) {
          Error(fmt::format("bundle '{}': two assets '{}' of kind {}", b.name, a.name, a.kind));
          continue;
        }
        a.payload = engine::fs::ReadFile(source_ + "/" + f).value_or(std::string());
        // A source file may be packed into several bundles or under several names, so the index
        // holds a list. The entry is made before the asset is moved away on the next step.
        targets_[f].push_back(Target{b.name, a.name, a.kind});
        b.assets.push_back(std::move(a));
      }
    }
    bundles_.push_back(std::move(b));
  }

  // Finds what a reference in an asset of bundle `from` points at.
  bool Lookup(const json& ref, const std::string& from, Target* out, std::string* why) {
    // Rewrite has already checked that "asset" is a string.
    std::string asset = ref["asset"].get<std::string>();
    std::string kind = ref.value("kind", std::string());
    // Succeeds only when exactly one candidate is left after filtering by kind. With "bg" present
    // as Texture2D and as Sprite, a reference without a kind is ambiguous, and kind "Sprite"
    // settles it.
    auto accept = [&](const std::vector<Target>& candidates, const char* what) {
      std::vector<const Target*> fit;
      for (const Target& t : candidates)
        if (kind.empty() || t.kind == kind) fit.push_back(&t);
      if (fit.size() == 1) {
        *out = *fit[0];
        return true;
      }
      *why = fit.empty() ? fmt::format("no {} '{}'{}", what, asset, kind.empty() ? "" : " of kind " + kind)
                         : fmt::format("'{}' is ambiguous (add \"kind\")", asset);
      return false;
    };
    auto byName = [&](const std::string& bundle) {
      std::vector<Target> in;
      for (const Bundle& b : bundles_)
        if (b.name == bundle)
          for (const Asset& a : b.assets)
            if (a.name == asset) in.push_back(Target{b.name, a.name, a.kind});
      return in;
    };
    // With a bundle given, "asset" is read as an asset name and never as a source path. This is
    // also the form Rewrite produces.
    if (ref.contains("bundle")) {
      if (!ref["bundle"].is_string()) {
        *why = "the bundle of a reference is not a string";
        return false;
      }
      return accept(byName(ref["bundle"].get<std::string>()), "asset");
    }
    // A source path wins over a name in the same bundle. Once the path is known the answer is
    // final: if no asset built from it has the wanted kind, local names are not tried.
    if (auto it = targets_.find(asset); it != targets_.end()) return accept(it->second, "asset from");
    auto local = byName(from);
    if (!local.empty()) return accept(local, "asset");
    *why = fmt::format("'{}' is neither a source file of a bundle nor an asset of this bundle", asset);
    return false;
  }

  // Walks the document in depth and edits it in place. An object with a string "asset" member is
  // taken as a reference and not searched further; if "asset" is anything else, the object is
  // walked like other objects. Members of a reference besides the three set here are kept.
  void Rewrite(json& value, Bundle& bundle, const Asset& asset) {
    if (value.is_object()) {
      if (auto it = value.find("asset"); it != value.end() && it->is_string()) {
        Target target;
        std::string why;
        if (!Lookup(value, bundle.name, &target, &why)) {
          Error(fmt::format("{}: unresolved reference: {}", asset.file, why));
          return;
        }
        value["asset"] = target.name;
        value["bundle"] = target.bundle;
        value["kind"] = target.kind;
        // A bundle never lists itself as a dependency.
        if (target.bundle != bundle.name) bundle.dependencies.insert(target.bundle);
        return;
      }
      for (auto& [key, child] : value.items()) Rewrite(child, bundle, asset);
    } else if (value.is_array()) {
      for (auto& child : value) Rewrite(child, bundle, asset);
    }
  }

  // A panel or scene description names only registered component types and fields, with
  // values of their shape: each problem is an error with its line and object path.
  void Validate(const Asset& a, const json& doc) { AppendSceneErrors(a.file, a.payload, doc, &result_.errors); }

  // Needs the complete bundle list and index, so it runs after all entries are read. A payload
  // that does not parse is reported and the remaining assets are still checked.
  void ResolveReferences() {
    for (Bundle& b : bundles_) {
      for (Asset& a : b.assets) {
        if (!HasJsonPayload(a)) continue;
        json doc;
        try {
          doc = json::parse(a.payload);
        } catch (const json::parse_error& e) {
          Error(fmt::format("{}: {}: not valid JSON", a.file, engine::JsonLines::Position(a.payload, e.byte - 1)));
          continue;
        }
        // Comes before the rewrite because the check takes the payload text along with the parsed
        // document to report lines. Afterwards the payload is a compact dump on a single line.
        if (a.kind == "Prefab") Validate(a, doc);
        Rewrite(doc, b, a);
        a.payload = doc.dump();
      }
    }
  }

  // Bundle names may contain slashes, as in "ui/login.assetbundle", so the parent folder is
  // created first. The path is recorded as written only after the write succeeds.
  bool WriteOut(const std::string& relative, const std::string& bytes) {
    std::string path = output_ + "/" + relative;
    std::string error;
    if (!engine::fs::CreateDirectories(engine::fs::DirectoryOf(path)) ||
        !engine::fs::WriteFileAtomic(path, bytes, &error)) {
      Error(fmt::format("cannot write {}: {}", path, error));
      return false;
    }
    result_.written.push_back(relative);
    return true;
  }

  void Write() {
    // Makes the manifest independent of the description's order. Reordering is harmless here
    // because targets refer to bundles by name, not by position.
    std::sort(bundles_.begin(), bundles_.end(), [](const Bundle& a, const Bundle& b) { return a.name < b.name; });
    std::vector<engine::AssetBundleManifest::Bundle> entries;
    for (const Bundle& b : bundles_) {
      engine::BundleWriter writer(b.name);
      for (const Asset& a : b.assets) writer.Add(a.name, a.kind, a.payload);
      std::string bytes = writer.Build();
      // The first failed write ends the run, so no manifest is written that names a bundle absent
      // from the output.
      if (!WriteOut(b.name, bytes)) return;
      // Both checksums cover the same bytes that were just written, not the payloads.
      entries.push_back({b.name, engine::Md5(bytes), engine::Crc32(bytes),
                         std::vector<std::string>(b.dependencies.begin(), b.dependencies.end())});
    }
    std::string error;
    auto manifest = engine::AssetBundleManifest::Create(platform_, std::move(entries), &error);
    if (!manifest) return Error("inconsistent manifest: " + error);
    engine::BundleWriter writer(platform_);
    writer.Add(std::string(engine::AssetBundleManifest::kAssetName), "AssetBundleManifest", manifest->ToJson());
    // Written last, once the bundles it describes are in place. WriteOut records a failure itself,
    // so the return value is not needed.
    WriteOut(platform_, writer.Build());
  }

  std::string source_;
  std::string output_;
  std::string platform_;
  std::vector<std::string> files_;
  std::vector<Bundle> bundles_;
  std::map<std::string, std::vector<Target>> targets_;  // source file -> assets built from it
  BuildResult result_;
};

}  // namespace

BuildResult BuildBundles(const std::string& sourceRoot, const std::string& descriptionPath,
                         const std::string& outputRoot) {
  return Builder(sourceRoot, outputRoot).Run(descriptionPath);
}

}  // namespace bundler
