#pragma once
// Builds the bundles a description names from a source folder, and the
// manifest bundle beside them.
//
// Description (JSON):
//   {"platform": "Android",                    // the manifest bundle's name
//    "bundles": [
//      {"name": "ui/login.assetbundle",
//       "assets": ["ui/login/LoginPanel.json",             // kind from the extension
//                  {"file": "ui/bg.png", "name": "bg", "kind": "Texture2D"},
//                  "sounds/**/*.wav"]}]}                    // "*", "?", "**" patterns
//
// An asset is named after its file without extension unless "name" says
// otherwise. Kinds by extension: .json Prefab, .wav AudioClip, .png Texture2D,
// .shadervariants ShaderVariantCollection, .mat Material, .sprite Sprite,
// .shader Shader, .tileset Tileset (JSON), .tilemap TileMapData (a tile map
// record's XML form), .txt .bytes .lua .csv .xml TextAsset; other files need a "kind".
//
// References inside JSON payloads (every JSON kind but TextAsset) are objects
// {"asset": <source path>, "kind": <kind>?}; they are rewritten to
// {"asset": <name>, "bundle": <bundle>, "kind": <kind>}, and a reference into
// another bundle makes that bundle a dependency. {"asset": <name>} naming an
// asset of the same bundle, and references that already name a bundle of the
// build, are kept. Anything else is an error.
//
// Deterministic: bundles in name order in the manifest, assets in description
// order (pattern matches in path order), JSON written with sorted keys, no
// times or paths in any file. A bundle's content hash is the MD5 of its file.

#include <string>
#include <vector>

namespace bundler {

struct BuildResult {
  bool ok = false;
  std::vector<std::string> errors;
  std::vector<std::string> written;  // relative paths below the output folder
};

BuildResult BuildBundles(const std::string& sourceRoot, const std::string& descriptionPath,
                         const std::string& outputRoot);

}  // namespace bundler
