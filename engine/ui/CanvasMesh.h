#pragma once
// CanvasMesh: holds what a UI graphic gives the canvas to draw (its mesh,
// material and texture) and the per-object draw state: culling, alpha and a
// colour multiplied into the graphic's.

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <memory>

namespace engine {

class CanvasMesh final : public Component {
  ENGINE_TYPE(CanvasMesh)

 public:
  CanvasMesh();
  ~CanvasMesh() override;

  // A culled renderer draws nothing and is not hit by pointers.
  bool cull() const { return cull_; }
  void set_cull(bool c) { cull_ = c; }
  bool cullTransparentMesh() const { return cullTransparentMesh_; }
  void set_cullTransparentMesh(bool c) { cullTransparentMesh_ = c; }
  float GetAlpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = a; }
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }

  // The mesh this renderer draws; graphics fill it when they rebuild.
  Mesh& mesh() { return *mesh_; }
  const Mesh& mesh() const { return *mesh_; }
  void SetMaterial(Material* material, Texture* texture);
  Material* GetMaterial() const { return material_.get(); }
  Texture* texture() const { return texture_.get(); }
  int materialCount() const { return material_ ? 1 : 0; }
  // Drops mesh and material (the graphic was disabled).
  void Clear();

  // Position in its canvas's draw order, -1 while not drawn.
  int absoluteDepth() const { return depth_; }
  void set_absoluteDepth(int d) { depth_ = d; }

 private:
  std::unique_ptr<Mesh> mesh_;
  Ref<Material> material_;
  Ref<Texture> texture_;
  Color color_ = Color::white();
  bool cull_ = false;
  bool cullTransparentMesh_ = false;
  int depth_ = -1;
};

}  // namespace engine
