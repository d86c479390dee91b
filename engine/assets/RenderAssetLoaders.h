#pragma once
// Loaders of the render kinds a bundle may hold:
//
//   Texture2D  PNG bytes.
//   Sprite     {"texture": <reference>, "rect": [x, y, w, h]?, "pivot": [x, y]?,
//               "pixelsPerUnit": 100?, "border": [left, bottom, right, top]?}
//              (rect defaults to the whole texture, pivot to the centre).
//   Material   {"shader": "<built-in name>" | <reference>, "renderQueue": 3000?,
//               "color": [r, g, b, a]?, "floats": {name: v}?, "colors": {name: [r, g, b, a]}?,
//               "vectors": {name: [x, y, z, w]}?, "textures": {name: <reference>}?,
//               "keywords": [...]?}
//   Shader     {"shader": "<built-in name>"}: the engine's programs are built in,
//              so a bundled shader must name one that exists.
//
// References are {"asset": ..., "bundle": ...?, "kind": ...?} as elsewhere. A
// payload that is not of that shape fails the load with the reason.

#include "engine/assets/AssetKinds.h"

namespace engine {

class RenderAssetLoaders {
 public:
  static void RegisterAll(AssetKinds& kinds);

  static std::unique_ptr<Object> LoadTexture2D(AssetSource& source);
  static std::unique_ptr<Object> LoadSprite(AssetSource& source);
  static std::unique_ptr<Object> LoadMaterial(AssetSource& source);
  static std::unique_ptr<Object> LoadShader(AssetSource& source);
};

}  // namespace engine
