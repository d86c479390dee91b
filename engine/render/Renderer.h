#pragma once
// Renderer: the part of a scene object that draws. Draw order is by sorting
// layer, then sorting order (higher draws later, on top). Materials are shared
// unless a renderer asks for its own copy through material(); the copies are
// freed with the renderer.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"

#include <string>
#include <vector>

namespace engine {

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class Renderer : public Behaviour {
  ENGINE_TYPE(Renderer)

 public:
  std::string sortingLayerName() const;
  // Unknown names are appended to the sorting layer table.
  void set_sortingLayerName(std::string name);
  int sortingLayerID() const { return sortingLayerID_; }
  void set_sortingLayerID(int id);
  int sortingOrder() const { return sortingOrder_; }
  void set_sortingOrder(int order) { sortingOrder_ = order; }

  Material* sharedMaterial() const;
  void set_sharedMaterial(Material* m);
  std::vector<Material*> sharedMaterials() const;
  void set_sharedMaterials(const std::vector<Material*>& list);
  // This renderer's own copy of its first material, made on first use from the
  // shared one (null when there is none).
  Material* material();
  void set_material(Material* m) { set_sharedMaterial(m); }
  std::vector<Material*> materials();

  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }
  bool HasPropertyBlock() const { return !block_.isEmpty(); }

  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;

  // Enabled and on an active object.
  bool isVisible() const { return isActiveAndEnabled(); }

  void OnDestroy() override;

 protected:
  Renderer() = default;

 private:
  Material* InstanceFor(size_t slot);

  int sortingLayerID_ = 0;
  int sortingOrder_ = 0;
  std::vector<Ref<Material>> materials_;
  std::vector<Ref<Material>> instances_;  // copies this renderer made and frees
  MaterialPropertyBlock block_;
};

}  // namespace engine
