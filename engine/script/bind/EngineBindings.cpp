/*
 * Fills one VM with the engine's script classes by running the bind functions in a fixed sequence,
 * with assets, events and input ahead of the components.
 */
#include "engine/script/bind/EngineBindings.h"

namespace engine::script {

void OpenEngineBindings(ScriptVM& vm) {
  BindAssetTypes(vm);
  BindScriptEvents(vm);
  BindInput(vm);
  // UI
  BindRectTransform(vm);
  BindGraphic(vm);
  BindText(vm);
  BindImage(vm);
  BindRawImage(vm);
  // Toggle and Slider name Selectable as their base, so this stays above them.
  BindSelectable(vm);
  BindButton(vm);
  BindToggle(vm);
  BindToggleGroup(vm);
  BindSlider(vm);
  BindScrollRect(vm);
  BindInputField(vm);
  BindCanvas(vm);
  BindCanvasScaler(vm);
  BindCanvasMesh(vm);
  BindLayoutGroup(vm);
  BindLinearLayoutGroup(vm);
  BindGridLayoutGroup(vm);
  BindLayoutElement(vm);
  BindContentSizeFitter(vm);
  BindMask(vm);
  // Render
  BindCamera(vm);
  BindRenderer(vm);
  BindSpriteRenderer(vm);
  BindMeshRenderer(vm);
  // Media
  BindAudioSource(vm);
  BindVideoPlayer(vm);
  // Tweens
  BindTween(vm);
  // A sequence is bound as a kind of Tween, so BindTween goes first.
  BindTweenSequence(vm);
  // Skeletons and particles
  BindSkeletonAnimation(vm);
  BindParticleSystem(vm);
}

}  // namespace engine::script
