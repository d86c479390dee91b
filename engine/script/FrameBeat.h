#pragma once
// FrameBeat: the component that forwards the engine's per-frame beats into a
// script VM. Once attached it calls Engine.Beat.Update in the frame's Update and
// Engine.Beat.LateUpdate in its LateUpdate (the base script dispatches them to
// UpdateBeat and LateUpdateBeat). A script error in a beat is logged with its
// traceback; the next frame beats again.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/script/ScriptFunction.h"

namespace engine::script {

class ScriptVM;

class FrameBeat : public Behaviour {
  ENGINE_TYPE(FrameBeat)

 public:
  // Starts forwarding beats into vm, whose base script has run.
  void Attach(ScriptVM& vm);
  // Releases the script beat functions; nothing is forwarded afterwards.
  void Stop();
  bool attached() const { return update_.live() || lateUpdate_.live(); }

  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override { Stop(); }

 private:
  static void Beat(const ScriptFunction& fn);

  ScriptFunction update_;
  ScriptFunction lateUpdate_;
};

}  // namespace engine::script
