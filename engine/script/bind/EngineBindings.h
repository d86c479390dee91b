#pragma once
// The engine's own classes for scripts: every component type scene files name
// (under its scene-file name in "Engine"), the assets they hold, and their
// events. One file per class; OpenEngineBindings calls them in order (a base
// before its derived classes).

namespace engine::script {

class ScriptVM;

void OpenEngineBindings(ScriptVM& vm);

void BindAssetTypes(ScriptVM& vm);
void BindScriptEvents(ScriptVM& vm);
void BindInput(ScriptVM& vm);
void BindRectTransform(ScriptVM& vm);
void BindGraphic(ScriptVM& vm);
void BindText(ScriptVM& vm);
void BindImage(ScriptVM& vm);
void BindRawImage(ScriptVM& vm);
void BindSelectable(ScriptVM& vm);
void BindButton(ScriptVM& vm);
void BindToggle(ScriptVM& vm);
void BindToggleGroup(ScriptVM& vm);
void BindSlider(ScriptVM& vm);
void BindScrollRect(ScriptVM& vm);
void BindInputField(ScriptVM& vm);
void BindCanvas(ScriptVM& vm);
void BindCanvasScaler(ScriptVM& vm);
void BindCanvasMesh(ScriptVM& vm);
void BindLayoutGroup(ScriptVM& vm);
void BindLinearLayoutGroup(ScriptVM& vm);
void BindGridLayoutGroup(ScriptVM& vm);
void BindLayoutElement(ScriptVM& vm);
void BindContentSizeFitter(ScriptVM& vm);
void BindMask(ScriptVM& vm);
void BindCamera(ScriptVM& vm);
void BindRenderer(ScriptVM& vm);
void BindSpriteRenderer(ScriptVM& vm);
void BindMeshRenderer(ScriptVM& vm);
void BindAudioSource(ScriptVM& vm);
void BindVideoPlayer(ScriptVM& vm);
void BindTween(ScriptVM& vm);
void BindTweenSequence(ScriptVM& vm);
void BindSkeletonAnimation(ScriptVM& vm);
void BindParticleSystem(ScriptVM& vm);

}  // namespace engine::script
