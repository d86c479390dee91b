/*
 * Looks the MeshFilter up on each call instead of caching a pointer.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"

namespace engine {

MeshFilter* MeshRenderer::filter() const { return GetComponent<MeshFilter>(); }

}  // namespace engine
