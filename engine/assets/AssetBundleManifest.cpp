/*
 * Turns a bundle list into a checked dependency graph and answers questions about it by name.
 * FromJson checks the shape of each JSON entry and passes the records to Create, which checks the
 * list as a whole before constructing the object. The constructor builds index_, which maps a name
 * to its position in bundles_, and the lookups and the dependency walk go through it. Nothing here
 * changes either container afterwards, so the positions stay correct.
 */
#include "engine/assets/AssetBundleManifest.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {

AssetBundleManifest::AssetBundleManifest(std::string name, std::vector<Bundle> bundles)
    : Object(std::move(name)), bundles_(std::move(bundles)) {
  // A repeated name would silently point at its last entry; Create refuses duplicates before
  // getting here.
  for (size_t i = 0; i < bundles_.size(); ++i) index_[bundles_[i].name] = i;
}

std::unique_ptr<AssetBundleManifest> AssetBundleManifest::Create(std::string name, std::vector<Bundle> bundles,
                                                                 std::string* error) {
  // Returns a null pointer constant, so a caller can write "return fail(...)"; error itself may be
  // null when the reason is not wanted.
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // All names are collected before any dependency is checked, so a bundle may depend on one listed
  // after it. A cycle such as a to b to a passes as well; only a direct self-reference is refused.
  std::unordered_map<std::string, size_t> seen;
  for (size_t i = 0; i < bundles.size(); ++i) {
    if (bundles[i].name.empty()) return fail("a bundle without a name");
    if (!seen.emplace(bundles[i].name, i).second)
      return fail(fmt::format("bundle '{}' is listed twice", bundles[i].name));
  }
  for (const Bundle& b : bundles) {
    for (const std::string& dep : b.dependencies) {
      if (dep == b.name) return fail(fmt::format("bundle '{}' depends on itself", b.name));
      // GetAllDependencies relies on this check: it looks dependencies up with index_.at, which
      // throws on a missing name.
      if (!seen.count(dep)) return fail(fmt::format("bundle '{}' depends on unlisted bundle '{}'", b.name, dep));
    }
  }
  return std::unique_ptr<AssetBundleManifest>(new AssetBundleManifest(std::move(name), std::move(bundles)));
}

std::unique_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(std::string name, std::string_view json,
                                                                   std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // The false argument turns off parse exceptions: malformed text gives a discarded value, tested
  // on the next line.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("the manifest is not a JSON object");
  auto list = doc.find("bundles");
  if (list == doc.end() || !list->is_array()) return fail("the manifest has no bundle list");
  std::vector<Bundle> bundles;
  for (const auto& item : *list) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
      return fail("a manifest entry has no name");
    Bundle b;
    b.name = item["name"].get<std::string>();
    if (auto h = item.find("hash"); h != item.end()) {
      // A hash that is not a string takes the same failure path as one that does not parse. A
      // missing hash is accepted and leaves the default.
      auto parsed = h->is_string() ? Hash128::Parse(h->get<std::string>()) : std::nullopt;
      if (!parsed) return fail(fmt::format("bundle '{}' has a malformed hash", b.name));
      b.hash = *parsed;
    }
    if (auto c = item.find("crc"); c != item.end()) {
      // Negative and fractional numbers are not unsigned and fail here. The range test runs in 64
      // bits before narrowing: 4294967295 passes, 4294967296 is refused instead of wrapping to 0.
      if (!c->is_number_unsigned() || c->get<uint64_t>() > 0xFFFFFFFFull)
        return fail(fmt::format("bundle '{}' has a malformed crc", b.name));
      b.crc = c->get<uint32_t>();
    }
    if (auto d = item.find("dependencies"); d != item.end()) {
      if (!d->is_array()) return fail(fmt::format("bundle '{}' has a malformed dependency list", b.name));
      for (const auto& dep : *d) {
        if (!dep.is_string()) return fail(fmt::format("bundle '{}' has a malformed dependency list", b.name));
        b.dependencies.push_back(dep.get<std::string>());
      }
    }
    bundles.push_back(std::move(b));
  }
  // Duplicate, empty and unlisted names are still unchecked at this point; Create rejects them and
  // sets error.
  return Create(std::move(name), std::move(bundles), error);
}

std::string AssetBundleManifest::ToJson() const {
  // The ordered variant writes keys in insertion order rather than sorted, so name comes first in
  // each entry.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Bundle& b : bundles_) {
    nlohmann::ordered_json item;
    item["name"] = b.name;
    item["hash"] = b.hash.ToString();
    item["crc"] = b.crc;
    item["dependencies"] = b.dependencies;
    list.push_back(std::move(item));
  }
  nlohmann::ordered_json doc;
  doc["bundles"] = std::move(list);
  return doc.dump(1, '\t');
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  for (const Bundle& b : bundles_) out.push_back(b.name);
  return out;
}

// The result points into bundles_ and must not outlive the manifest.
const AssetBundleManifest::Bundle* AssetBundleManifest::Find(std::string_view bundle) const {
  auto it = index_.find(std::string(bundle));
  return it == index_.end() ? nullptr : &bundles_[it->second];
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
  const Bundle* b = Find(bundle);
  return b ? b->dependencies : std::vector<std::string>{};
}

// Walks the graph with an explicit stack, marking a bundle when it is pushed so that shared
// dependencies and cycles end. With a needing b, b needing c and c needing a, starting at a marks
// b, c and then a; a is unmarked, leaving b and c. Collecting by position gives manifest order,
// not the order of discovery.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
  auto start = index_.find(std::string(bundle));
  if (start == index_.end()) return {};
  std::vector<bool> reached(bundles_.size(), false);
  std::vector<size_t> stack{start->second};
  while (!stack.empty()) {
    size_t i = stack.back();
    stack.pop_back();
    for (const std::string& dep : bundles_[i].dependencies) {
      size_t d = index_.at(dep);
      if (!reached[d]) {
        reached[d] = true;
        stack.push_back(d);
      }
    }
  }
  // The start is marked only if a cycle leads back to it, and it must not be listed as its own
  // dependency.
  reached[start->second] = false;
  std::vector<std::string> out;
  for (size_t i = 0; i < bundles_.size(); ++i)
    if (reached[i]) out.push_back(bundles_[i].name);
  return out;
}

Hash128 AssetBundleManifest::GetAssetBundleHash(std::string_view bundle) const {
  const Bundle* b = Find(bundle);
  return b ? b->hash : Hash128{};
}

// Zero is also the value of a listed bundle whose entry gave no crc; use Find to tell the two
// apart.
uint32_t AssetBundleManifest::GetAssetBundleCrc(std::string_view bundle) const {
  const Bundle* b = Find(bundle);
  return b ? b->crc : 0;
}

}  // namespace engine
