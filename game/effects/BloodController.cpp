/*
 * Each LateUpdate brings this object to the target's x and y with z forced to 0, and the SetAmount
 * overloads write the fill of the image that Awake looked up, at once or through a tween. Without
 * a target or an image these calls do nothing.
 */
#include "game/effects/BloodController.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

void BloodController::Awake() {
  if (engine::Transform* child = transform()->Find("Image")) _img = child->gameObject()->GetComponent<engine::Image>();
}

void BloodController::Follow(bool always) {
  engine::Transform* t = target.get();
  if (!t) return;
  engine::Vector3 goal = t->position();
  engine::Vector3 at = transform()->position();
  float dx = goal.x - at.x, dy = goal.y - at.y;
  // The test compares squared lengths: an offset of (0.03, 0) gives 0.0009 and is ignored, (0.04,
  // 0) gives 0.0016 and moves the bar.
  if (always || dx * dx + dy * dy >= 0.001f) transform()->set_position({goal.x, goal.y, 0});
}

void BloodController::LateUpdate() { Follow(false); }

// A new target places the bar on it exactly; only the following ignores small moves.
void BloodController::SetTarget(engine::Transform* tr) {
  if (!tr) return;
  target = tr;
  Follow(true);
}

void BloodController::SetAmount(float amount) {
  if (_img) _img->set_fillAmount(amount);
}

void BloodController::SetAmount(float amount, float duration) {
  engine::Image* img = _img.get();
  if (!img) return;
  // The tween calls back after this method has returned, so its lambdas hold a Ref and test it
  // each time.
  engine::Ref<engine::Image> ref(img);
  engine::Tweens::Float([ref] { return ref ? ref->fillAmount() : 0.0f; },
                        [ref](float v) {
                          if (ref) ref->set_fillAmount(v);
                        },
                        amount, duration, img);
}
