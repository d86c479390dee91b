#pragma once
// Graphic: base of everything a canvas draws. A graphic builds its mesh in a
// VertexHelper (OnPopulateMesh), lets the mesh modifiers on its object edit it,
// and hands it to the CanvasMesh on its object together with its material
// and texture. Changes only mark the graphic dirty; the UI system rebuilds
// dirty graphics once per frame after LateUpdate.

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasMesh.h"
#include "engine/ui/RectDimensionsListener.h"
#include "engine/ui/VertexHelper.h"

#include <vector>

namespace engine {

class Camera;
class Canvas;
class RectTransform;

class Graphic : public Behaviour, public RectDimensionsListener {
  ENGINE_TYPE(Graphic)

 public:
  Color color() const { return color_; }
  void set_color(Color c);
  bool raycastTarget() const { return raycastTarget_; }
  void set_raycastTarget(bool v) { raycastTarget_ = v; }
  // Extra margin (left, bottom, right, top) shrinking the hit rectangle.
  Vector4 raycastPadding;
  void set_raycastPadding(Vector4 p) { raycastPadding = p; }

  // The material set on this graphic, or the default one when none is.
  Material* material() const;
  // Null goes back to the default material.
  void set_material(Material* m);
  bool hasCustomMaterial() const { return static_cast<bool>(material_); }
  virtual Material* defaultMaterial() const;
  virtual Material* materialForRendering() const { return material(); }
  // The texture drawn (the white texture unless a subclass has one).
  virtual Texture* mainTexture() const;

  RectTransform* rectTransform() const;
  // The nearest enabled canvas at or above this object.
  Canvas* canvas() const;
  // The CanvasMesh on this object, added when missing.
  CanvasMesh* canvasMesh() const;
  // Draw position within its canvas, -1 while not drawn.
  int depth() const;

  void SetAllDirty();
  virtual void SetVerticesDirty();
  virtual void SetMaterialDirty();
  virtual void SetLayoutDirty();
  bool verticesDirty() const { return verticesDirty_; }
  bool materialDirty() const { return materialDirty_; }
  // Builds what is dirty now; the UI system calls this.
  virtual void Rebuild();
  // Rebuilds since creation (meshes built).
  int meshBuildCount() const { return meshBuilds_; }
  // Finds the mesh modifiers on this object again (mesh effects call this when
  // they are enabled or disabled; other modifiers are found when the graphic is).
  void RefreshModifiers();
  // Whether the graphic waits in the UI system's rebuild queue.
  bool queuedForRebuild = false;

  // The rectangle rounded to pixels on pixel-perfect canvases.
  Rect GetPixelAdjustedRect() const;
  // Whether a pointer at screenPoint hits this graphic: raycast target, not
  // culled, inside the padded rectangle, accepted by every raycast filter on
  // this object and its ancestors.
  virtual bool Raycast(Vector2 screenPoint, Camera* eventCamera) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;
  void OnRectTransformDimensionsChange() override;

  // The material UI graphics draw with by default ("UI/Default").
  static Material* defaultGraphicMaterial();

 protected:
  Graphic() = default;
  // Fills vh with this graphic's mesh; the base draws its rectangle in its colour.
  virtual void OnPopulateMesh(VertexHelper& vh);
  void UpdateGeometry();
  void UpdateMaterial();

  Color color_ = Color::white();
  bool raycastTarget_ = true;

 private:
  Ref<Material> material_;
  mutable Ref<CanvasMesh> renderer_;
  std::vector<Ref<Component>> modifiers_;  // in component order
  bool modifiersKnown_ = false;
  mutable Ref<Canvas> canvas_;
  mutable bool canvasKnown_ = false;
  bool verticesDirty_ = false;
  bool materialDirty_ = false;
  int meshBuilds_ = 0;
};

}  // namespace engine
