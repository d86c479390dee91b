#pragma once
// The asset kinds of the resource manager's script-facing family, as one table:
// X(Kind, Kinds, T) with the name in the members (LoadKindSync, LoadKindsSync)
// and the engine type loaded. The members are declared, defined and bound to
// scripts by expanding these lists, so a kind is added here and nowhere else.
//
// Kinds loaded synchronously and asynchronously (eight members each).
#define RESOURCE_ASYNC_KINDS(X)              \
  X(GameObject, GameObjects, engine::Prefab) \
  X(Sprite, Sprites, engine::Sprite)         \
  X(Texture, Textures, engine::Texture)      \
  X(AudioClip, AudioClips, engine::AudioClip)

// Kinds loaded synchronously only (four members each).
#define RESOURCE_SYNC_ONLY_KINDS(X)        \
  X(Material, Materials, engine::Material) \
  X(Shader, Shaders, engine::Shader)

// Every kind: each has the four synchronous members.
#define RESOURCE_KINDS(X) RESOURCE_ASYNC_KINDS(X) RESOURCE_SYNC_ONLY_KINDS(X)
