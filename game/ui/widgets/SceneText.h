#pragma once
// SceneText: drives the world text meshes under its object (a label and its
// outline copies, inactive ones included) as one: one text, one font size,
// and draw orders layered so the first renderer draws over the others.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/TextMesh.h"

#include <cstdint>
#include <string>
#include <vector>

class SceneText final : public engine::Behaviour {
  ENGINE_TYPE(SceneText)

 public:
  SceneText() = default;

  // Looked up again while the cached list is empty.
  const std::vector<engine::Ref<engine::TextMesh>>& TextMeshes();
  const std::vector<engine::Ref<engine::MeshRenderer>>& MeshRenderers();

  // The first mesh's text, or "" without one; setting writes every live mesh.
  std::string text();
  void set_text(const std::string& value);
  int32_t fontSize();
  void set_fontSize(int32_t size);
  // The first renderer's order, or 0; setting gives the first the value and
  // every further renderer the value - 1.
  int32_t sortingOrder();
  void set_sortingOrder(int32_t order);

 private:
  std::vector<engine::Ref<engine::TextMesh>> _textMeshes;
  std::vector<engine::Ref<engine::MeshRenderer>> _meshRenderers;
};
