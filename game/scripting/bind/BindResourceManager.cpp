// LuaFramework.ResourceManager: Initialize, the primary preload, the releases
// and the forty load members. Script names may be nil (then they count as empty
// and the loader refuses them with its argument error, raised as a script
// error); a callback is a script function that the manager calls at most once
// and releases once the request is over.

#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptFunction.h"
#include "game/resources/ResourceManager.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {
namespace {

using engine::script::ScriptFunction;
using engine::script::ScriptValue;
using Name = std::optional<std::string>;
using Names = std::optional<std::vector<std::string>>;
using Func = std::shared_ptr<ScriptFunction>;
using RM = ResourceManager;

std::string N(const Name& n) { return n.value_or(std::string()); }
std::vector<std::string> L(const Names& n) { return n.value_or(std::vector<std::string>{}); }

ScriptValue ToScript(const AssetResult& r) {
  if (r.isArray()) {
    ScriptValue::Array items;
    items.reserve(r.array.size());
    for (engine::Object* o : r.array) items.emplace_back(o);
    return ScriptValue(std::move(items));
  }
  return r.object ? ScriptValue(r.object) : ScriptValue();
}

// The script function as the manager's callback: absent or released functions
// give a callback that is not live.
ScriptCallback Wrap(const Func& fn) {
  if (!fn || !fn->live()) return ScriptCallback();
  return ScriptCallback(
      [fn](const AssetResult* result) {
        if (!fn->live()) return;
        if (result) {
          fn->Call(ToScript(*result));
        } else {
          fn->Call();
        }
      },
      [fn] { fn->Release(); });
}

template <class T>
using Single = T* (RM::*)(const std::string&, const std::string&);
template <class T>
using List = std::optional<std::vector<T*>> (RM::*)(const std::string&, const std::string&);
using AsyncSingle = void (RM::*)(const std::string&, const std::string&, ScriptCallback);
using AsyncList = void (RM::*)(const std::string&, const std::vector<std::string>&, ScriptCallback);

template <class T, class R>
auto SyncOne(R (RM::*f)(const std::string&, const std::string&)) {
  return [f](RM& m, Name ab, Name asset) -> T* { return (m.*f)(N(ab), N(asset)); };
}
template <class T, class R>
auto SyncMany(R (RM::*f)(const std::string&, const std::vector<std::string>&)) {
  return [f](RM& m, Name ab, Names assets) -> std::optional<std::vector<T*>> { return (m.*f)(N(ab), L(assets)); };
}
auto AsyncOne(AsyncSingle f) {
  return
      [f](RM& m, Name ab, Name asset, std::optional<Func> fn) { (m.*f)(N(ab), N(asset), Wrap(fn.value_or(nullptr))); };
}
auto AsyncMany(AsyncList f) {
  return [f](RM& m, Name ab, Names assets, std::optional<Func> fn) {
    (m.*f)(N(ab), L(assets), Wrap(fn.value_or(nullptr)));
  };
}

}  // namespace

void BindResourceManager(engine::script::ScriptVM& vm) {
  using engine::AudioClip;
  using engine::Material;
  using engine::Prefab;
  using engine::Shader;
  using engine::Sprite;
  using engine::Texture;
  vm.Class<RM>("LuaFramework.ResourceManager")
      .Base<Manager>()
      .Method("Initialize", &RM::Initialize)
      .Method("InitPrimaryBundles",
              [](RM& m, Names names, std::optional<Func> fn) {
                m.InitPrimaryBundles(L(names), Wrap(fn.value_or(nullptr)));
              })
      .Method("UnloadAssetBundle", [](RM& m, Name ab) { m.UnloadAssetBundle(N(ab)); })
      .Method("UnloadAssetBundle", [](RM& m, Name ab, bool force) { m.UnloadAssetBundle(N(ab), force); })
      .Method("UnloadAsset", [](RM& m, engine::Object* obj) { m.UnloadAsset(obj); })
      // Scene object templates.
      .Method("LoadGameObjectSync", SyncOne<Prefab>(&RM::LoadGameObjectSync))
      .Method("LoadGameObjectSyncFromBundle", SyncOne<Prefab>(&RM::LoadGameObjectSyncFromBundle))
      .Method("LoadGameObjectsSync", SyncMany<Prefab>(&RM::LoadGameObjectsSync))
      .Method("LoadGameObjectsSyncFromBundle", SyncMany<Prefab>(&RM::LoadGameObjectsSyncFromBundle))
      .Method("LoadGameObjectAsync", AsyncOne(&RM::LoadGameObjectAsync))
      .Method("LoadGameObjectAsyncFromBundle", AsyncOne(&RM::LoadGameObjectAsyncFromBundle))
      .Method("LoadGameObjectsAsync", AsyncMany(&RM::LoadGameObjectsAsync))
      .Method("LoadGameObjectsAsyncFromBundle", AsyncMany(&RM::LoadGameObjectsAsyncFromBundle))
      // Sprites.
      .Method("LoadSpriteSync", SyncOne<Sprite>(&RM::LoadSpriteSync))
      .Method("LoadSpriteSyncFromBundle", SyncOne<Sprite>(&RM::LoadSpriteSyncFromBundle))
      .Method("LoadSpritesSync", SyncMany<Sprite>(&RM::LoadSpritesSync))
      .Method("LoadSpritesSyncFromBundle", SyncMany<Sprite>(&RM::LoadSpritesSyncFromBundle))
      .Method("LoadSpriteAsync", AsyncOne(&RM::LoadSpriteAsync))
      .Method("LoadSpriteAsyncFromBundle", AsyncOne(&RM::LoadSpriteAsyncFromBundle))
      .Method("LoadSpritesAsync", AsyncMany(&RM::LoadSpritesAsync))
      .Method("LoadSpritesAsyncFromBundle", AsyncMany(&RM::LoadSpritesAsyncFromBundle))
      // Textures.
      .Method("LoadTextureSync", SyncOne<Texture>(&RM::LoadTextureSync))
      .Method("LoadTextureSyncFromBundle", SyncOne<Texture>(&RM::LoadTextureSyncFromBundle))
      .Method("LoadTexturesSync", SyncMany<Texture>(&RM::LoadTexturesSync))
      .Method("LoadTexturesSyncFromBundle", SyncMany<Texture>(&RM::LoadTexturesSyncFromBundle))
      .Method("LoadTextureAsync", AsyncOne(&RM::LoadTextureAsync))
      .Method("LoadTextureAsyncFromBundle", AsyncOne(&RM::LoadTextureAsyncFromBundle))
      .Method("LoadTexturesAsync", AsyncMany(&RM::LoadTexturesAsync))
      .Method("LoadTexturesAsyncFromBundle", AsyncMany(&RM::LoadTexturesAsyncFromBundle))
      // Audio clips.
      .Method("LoadAudioClipSync", SyncOne<AudioClip>(&RM::LoadAudioClipSync))
      .Method("LoadAudioClipSyncFromBundle", SyncOne<AudioClip>(&RM::LoadAudioClipSyncFromBundle))
      .Method("LoadAudioClipsSync", SyncMany<AudioClip>(&RM::LoadAudioClipsSync))
      .Method("LoadAudioClipsSyncFromBundle", SyncMany<AudioClip>(&RM::LoadAudioClipsSyncFromBundle))
      .Method("LoadAudioClipAsync", AsyncOne(&RM::LoadAudioClipAsync))
      .Method("LoadAudioClipAsyncFromBundle", AsyncOne(&RM::LoadAudioClipAsyncFromBundle))
      .Method("LoadAudioClipsAsync", AsyncMany(&RM::LoadAudioClipsAsync))
      .Method("LoadAudioClipsAsyncFromBundle", AsyncMany(&RM::LoadAudioClipsAsyncFromBundle))
      // Materials and shaders: synchronous only.
      .Method("LoadMaterialSync", SyncOne<Material>(&RM::LoadMaterialSync))
      .Method("LoadMaterialSyncFromBundle", SyncOne<Material>(&RM::LoadMaterialSyncFromBundle))
      .Method("LoadMaterialsSync", SyncMany<Material>(&RM::LoadMaterialsSync))
      .Method("LoadMaterialsSyncFromBundle", SyncMany<Material>(&RM::LoadMaterialsSyncFromBundle))
      .Method("LoadShaderSync", SyncOne<Shader>(&RM::LoadShaderSync))
      .Method("LoadShaderSyncFromBundle", SyncOne<Shader>(&RM::LoadShaderSyncFromBundle))
      .Method("LoadShadersSync", SyncMany<Shader>(&RM::LoadShadersSync))
      .Method("LoadShadersSyncFromBundle", SyncMany<Shader>(&RM::LoadShadersSyncFromBundle));
}

}  // namespace LuaFramework
