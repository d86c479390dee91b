#pragma once
// Asset kinds: the name a bundle's table of contents gives an entry ("Prefab",
// "TextAsset", "AudioClip", ...) and the loader that turns the entry's payload
// into an object. The platform registers its own kinds (with the render kinds:
// textures, sprites, materials and shaders), and the system adds its own (a
// tileset, tile map data, an emoji table) at start-up:
//
//   AssetKinds::Instance().Register<Tileset>("Tileset", [](AssetSource& src) {
//     return Tileset::FromJson(src.name(), src.bytes());   // null + src.Fail(...) on bad data
//   });
//
// A load asks for an asset by name and C++ type; an entry qualifies when its
// kind's class is that type or derives from it. Main thread only.

#include "engine/core/Object.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace engine {

class AssetBundle;
struct BundleEntry;

// What a loader is given: the entry, its payload and a way to reach the assets
// its payload refers to.
class AssetSource {
 public:
  AssetSource(AssetBundle* bundle, const BundleEntry& entry, std::string_view bytes)
      : bundle_(bundle), entry_(entry), bytes_(bytes) {}
  // A payload the loader may take over instead of copying.
  AssetSource(AssetBundle* bundle, const BundleEntry& entry, std::string* payload)
      : bundle_(bundle), entry_(entry), bytes_(*payload), owned_(payload) {}

  const std::string& name() const;
  const std::string& kind() const;
  std::string_view bytes() const { return bytes_; }
  // The payload as a string of its own: moved out when the source owns it (then
  // bytes() is empty), else copied.
  std::string TakeBytes();
  AssetBundle* bundle() const { return bundle_; }

  // Resolves a reference {"asset": name, "bundle": bundle?, "kind": kind?}: in
  // this bundle when it names none, otherwise in that bundle, which must be open.
  // Null (with a warning) when nothing matches.
  Object* Resolve(const nlohmann::json& reference) const;

  // Records why the payload could not be used; the loader then returns null.
  void Fail(std::string why) { failure_ = std::move(why); }
  const std::string& failure() const { return failure_; }

 private:
  AssetBundle* bundle_;
  const BundleEntry& entry_;
  std::string_view bytes_;
  std::string* owned_ = nullptr;
  std::string failure_;
};

using AssetLoader = std::function<std::unique_ptr<Object>(AssetSource&)>;

class AssetKinds {
 public:
  static AssetKinds& Instance();

  // Registers (or replaces) the loader of kind; T is the class it produces.
  template <class T>
  void Register(std::string kind, AssetLoader loader) {
    Add(std::move(kind), std::move(loader), typeid(T), [] { throw static_cast<T*>(nullptr); });
  }

  bool Has(std::string_view kind) const { return Find(kind) != nullptr; }
  // The loader of kind, or null when the kind is unknown.
  const AssetLoader* LoaderOf(std::string_view kind) const;

  // True when kind's objects are T (or derive from T). Unknown kinds produce nothing.
  template <class T>
  bool Produces(std::string_view kind) const {
    const Kind* k = Find(kind);
    if (!k) return false;
    if constexpr (std::is_same_v<T, Object>) {
      return true;
    } else {
      if (k->type == typeid(T)) return true;
      auto key = std::make_pair(k->name, std::type_index(typeid(T)));
      if (auto it = produces_.find(key); it != produces_.end()) return it->second;
      // A kind only knows its class at registration and the query only knows
      // its type here: throwing a pointer of the first and catching a pointer
      // of the second asks the language whether one converts to the other.
      // Done once per pair, then cached.
      bool yes = false;
      try {
        k->throwPointer();
      } catch (T*) {
        yes = true;
      } catch (...) {
      }
      produces_[key] = yes;
      return yes;
    }
  }

 private:
  AssetKinds();
  struct Kind {
    std::string name;
    AssetLoader load;
    std::type_index type;
    void (*throwPointer)();
  };
  void Add(std::string kind, AssetLoader loader, std::type_index type, void (*throwPointer)());
  const Kind* Find(std::string_view kind) const;

  std::unordered_map<std::string, Kind> kinds_;
  mutable std::map<std::pair<std::string, std::type_index>, bool> produces_;
};

}  // namespace engine
