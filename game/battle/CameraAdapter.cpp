/*
 * Sets the field of view once, in Awake, from the screen size at that moment.
 */
#include "game/battle/CameraAdapter.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

#include <algorithm>

float CameraAdapter::FieldOfViewFor(int width, int height) {
  if (width <= 0) return 35.0f;
  // A 1080x2100 screen gives r = 0.545 and about 38.8 degrees.
  float r = (static_cast<float>(height) / static_cast<float>(width) - 1.7777778f) / 0.30555546f;
  return r < 0 ? 35.0f : 35.0f + 7.0f * std::min(r, 1.0f);
}

void CameraAdapter::Awake() {
  if (auto* cam = GetComponent<engine::Camera>())
    cam->fieldOfView = FieldOfViewFor(engine::Screen::width(), engine::Screen::height());
}
