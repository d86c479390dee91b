/*
 * Holds handles to two script functions and calls each from its frame callback, catching script
 * errors so the frame goes on.
 */
#include "engine/script/FrameBeat.h"

#include "engine/script/ScriptError.h"
#include "engine/script/ScriptVM.h"

namespace engine::script {

void FrameBeat::Attach(ScriptVM& vm) {
  update_ = vm.GetFunction("Engine.Beat.Update");
  lateUpdate_ = vm.GetFunction("Engine.Beat.LateUpdate");
}

void FrameBeat::Stop() {
  update_.Release();
  lateUpdate_.Release();
}

void FrameBeat::Beat(const ScriptFunction& fn) {
  // Before Attach and after Stop there is no live function to call.
  if (!fn.live()) return;
  try {
    fn.Call();
  } catch (const ScriptError& e) {
    ScriptVM::ReportError(e.what());
  }
}

void FrameBeat::Update() { Beat(update_); }

void FrameBeat::LateUpdate() { Beat(lateUpdate_); }

}  // namespace engine::script
