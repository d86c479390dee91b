/*
 * Applies one text, size or order to a group of child components found on first use. Reads answer
 * from the first cached entry alone, while writes go through the whole cache and skip entries that
 * are gone.
 */
#include "game/ui/widgets/SceneText.h"

#include "engine/core/GameObject.h"

namespace {
template <class T>
void Fill(std::vector<engine::Ref<T>>& cache, const engine::GameObject* go) {
  // A filled cache is never refreshed, so children added later are not driven; an empty one is
  // searched again at the next call.
  if (!cache.empty() || !go) return;
  for (T* t : go->GetComponentsInChildren<T>(true)) cache.emplace_back(t);
}
}  // namespace

const std::vector<engine::Ref<engine::TextMesh>>& SceneText::TextMeshes() {
  Fill(_textMeshes, gameObject());
  return _textMeshes;
}

const std::vector<engine::Ref<engine::MeshRenderer>>& SceneText::MeshRenderers() {
  Fill(_meshRenderers, gameObject());
  return _meshRenderers;
}

std::string SceneText::text() {
  const auto& meshes = TextMeshes();
  return !meshes.empty() && meshes.front() ? meshes.front()->text() : std::string();
}

void SceneText::set_text(const std::string& value) {
  for (const auto& m : TextMeshes())
    if (m) m->set_text(value);
}

int32_t SceneText::fontSize() {
  const auto& meshes = TextMeshes();
  return !meshes.empty() && meshes.front() ? meshes.front()->fontSize() : 0;
}

void SceneText::set_fontSize(int32_t size) {
  for (const auto& m : TextMeshes())
    if (m) m->set_fontSize(size);
}

int32_t SceneText::sortingOrder() {
  const auto& renderers = MeshRenderers();
  return !renderers.empty() && renderers.front() ? renderers.front()->sortingOrder() : 0;
}

void SceneText::set_sortingOrder(int32_t order) {
  const auto& renderers = MeshRenderers();
  // An order of 10 over three renderers gives 10, 9 and 9, so the first cached renderer must be
  // the label.
  for (size_t i = 0; i < renderers.size(); ++i)
    if (renderers[i]) renderers[i]->set_sortingOrder(i == 0 ? order : order - 1);
}
