/*
 * Chooses which axis the canvas scaler matches by comparing the screen's aspect ratio with that of
 * the reference resolution, and sizes the canvas camera's view to suit.
 */
#include "game/ui/widgets/CanvasTransition.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

void CanvasTransition::Transition() {
  auto* scaler = GetComponent<engine::CanvasScaler>();
  auto* canvas = GetComponent<engine::Canvas>();
  if (!scaler) return;
  float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  engine::Vector2 ref = scaler->referenceResolution();
  if (h <= 0 || ref.y <= 0) return;
  float screen = w / h, reference = ref.x / ref.y;
  engine::Camera* cam = canvas ? canvas->worldCamera() : nullptr;
  if (screen < reference) {
    scaler->set_matchWidthOrHeight(0);
    // With a reference ratio of 0.5625 on a 0.5 screen this gives 0.5625 * 5 / 0.5 = 5.625, which
    // keeps the visible width of the reference.
    if (cam) cam->set_orthographicSize(reference * 5 / screen);
  } else {
    scaler->set_matchWidthOrHeight(1);
    if (cam) cam->set_orthographicSize(5);
  }
}
