/*
 * Keeps a renderer's sorting layer and its material slots. Layer setters go through SortingLayer,
 * so the stored id names a listed layer, with 0 as fallback. Shared accessors read and write the
 * slots directly, while material() and materials() first swap each slot's material for a copy
 * recorded in instances_, which OnDestroy later destroys.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Engine.h"
#include "engine/render/SortingLayer.h"

#include <algorithm>

namespace engine {

std::string Renderer::sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID_); }

void Renderer::set_sortingLayerName(std::string name) {
  sortingLayerID_ = name.empty() ? 0 : SortingLayer::Add(std::move(name));
}

void Renderer::set_sortingLayerID(int id) { sortingLayerID_ = SortingLayer::IsValid(id) ? id : 0; }

Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }

void Renderer::set_sharedMaterial(Material* m) {
  if (materials_.empty()) {
    materials_.emplace_back(m);
  } else {
    materials_[0] = Ref<Material>(m);
  }
}

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> out;
  for (const auto& m : materials_) out.push_back(m.get());
  return out;
}

void Renderer::set_sharedMaterials(const std::vector<Material*>& list) {
  materials_.clear();
  for (Material* m : list) materials_.emplace_back(m);
}

// Tells this renderer's own copies from shared materials, so a second material() call returns the
// same copy instead of copying the copy.
static bool IsInstance(const std::vector<Ref<Material>>& instances, const Material* m) {
  return std::any_of(instances.begin(), instances.end(), [&](const Ref<Material>& r) { return r.get() == m; });
}

Material* Renderer::InstanceFor(size_t slot) {
  Material* shared = materials_[slot].get();
  if (!shared || IsInstance(instances_, shared)) return shared;
  Material* copy = Engine::Current().objects().Create<Material>(*shared, shared->name() + " (Instance)");
  instances_.emplace_back(copy);
  // The slot now holds the copy, so sharedMaterial() returns it too from here on.
  materials_[slot] = Ref<Material>(copy);
  return copy;
}

Material* Renderer::material() { return materials_.empty() ? nullptr : InstanceFor(0); }

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  for (size_t i = 0; i < materials_.size(); ++i) out.push_back(InstanceFor(i));
  return out;
}

void Renderer::OnDestroy() {
  // Copies since replaced in their slots are still listed here, so they are destroyed as well.
  for (auto& m : instances_)
    if (Material* mat = m.get()) Object::Destroy(mat);
  instances_.clear();
}

}  // namespace engine
