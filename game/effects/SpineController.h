#pragma once
// SpineController: what scripts ask of a skeletal animation on its object:
// animations by name with an optional completion callback, sorting, flip,
// time scale and the animation's events. Every SetEventListener adds one
// subscription that calls the stored function, so two calls deliver each
// event twice until RemoveEventListener drops one and releases the function.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/script/ScriptFunction.h"
#include "engine/skeleton/SkeletonAnimation.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SpineController final : public engine::Behaviour {
  ENGINE_TYPE(SpineController)

 public:
  using Func = std::shared_ptr<engine::script::ScriptFunction>;

  void OnDestroy() override;

  void SetAnimation(const std::string& name, bool loop, Func callback = nullptr);
  void ClearAnimation(int trackIndex = 0);
  void SetSortingOrder(int order);
  void SetSortingLayer(const std::optional<std::string>& layer);
  void SetFlipX(bool flag);
  void SetTimeScale(float scale);
  std::string GetAnimation();
  void SetAnimationName(const std::string& name);
  void SetEventListener(Func function);
  void RemoveEventListener();
  float GetAnimationDuration(const std::string& name);
  bool HasAnimation(const std::string& name);

 private:
  void Cache();

  bool cached_ = false;
  engine::Ref<engine::skeleton::SkeletonAnimation> _sa;
  engine::Ref<engine::MeshRenderer> _mr;
  std::vector<engine::Ref<engine::Renderer>> _rs;
  Func eventListener;
  std::vector<int> subscriptions_;
};
