/*
 * Keeps the process-wide list of layer names, where a layer's id is its index. Names are only ever
 * appended, so an id stays valid and keeps its meaning once handed out.
 */
#include "engine/render/SortingLayer.h"

namespace engine {
namespace {
std::vector<std::string>& Layers() {
  static std::vector<std::string> layers = {"Default"};
  return layers;
}
}  // namespace

int SortingLayer::NameToID(std::string_view name) {
  auto& layers = Layers();
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i] == name) return static_cast<int>(i);
  return 0;
}

std::string SortingLayer::IDToName(int id) { return IsValid(id) ? Layers()[id] : std::string(); }

bool SortingLayer::IsValid(int id) { return id >= 0 && id < static_cast<int>(Layers().size()); }

int SortingLayer::GetLayerValueFromID(int id) { return IsValid(id) ? id : 0; }

// The search keeps names unique. With only "Default" listed, adding "UI" returns 1, and adding it
// again returns 1 too.
int SortingLayer::Add(std::string name) {
  auto& layers = Layers();
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i] == name) return static_cast<int>(i);
  layers.push_back(std::move(name));
  return static_cast<int>(layers.size()) - 1;
}

std::vector<std::string> SortingLayer::layerNames() { return Layers(); }

}  // namespace engine
