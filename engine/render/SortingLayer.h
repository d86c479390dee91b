#pragma once
// The table of sorting layers renderers draw in: "Default" (id 0) always
// exists; more are listed by name. Layers draw in the order they are listed.
// Renderers given a name that is not listed yet append it, so a project's
// layers need no separate set-up step.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayer {
 public:
  // The id of a named layer, or 0 ("Default") when no layer has that name.
  static int NameToID(std::string_view name);
  // "" for an unknown id.
  static std::string IDToName(int id);
  static bool IsValid(int id);
  // Draw position of the layer (lower draws first); 0 for unknown ids.
  static int GetLayerValueFromID(int id);
  // Appends a layer after the existing ones; returns its id (the existing id
  // when the name is already listed).
  static int Add(std::string name);
  static std::vector<std::string> layerNames();
};

}  // namespace engine
