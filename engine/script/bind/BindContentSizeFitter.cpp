/*
 * Exposes ContentSizeFitter to scripts with one fit setting per axis, plus the FitMode enum nested
 * in it.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/ContentSizeFitter.h"

namespace engine::script {

void BindContentSizeFitter(ScriptVM& vm) {
  using F = ContentSizeFitter;
  // The axes are separate properties, so a script can set verticalFit to PreferredSize and leave
  // horizontalFit at Unconstrained.
  vm.Class<F>("Engine.ContentSizeFitter")
      .Doc("Sizes its rectangle to its content.")
      .Base<Behaviour>()
      .Property("horizontalFit", &F::horizontalFit, &F::set_horizontalFit)
      .Property("verticalFit", &F::verticalFit, &F::set_verticalFit);
  vm.Enum<F::FitMode>("Engine.ContentSizeFitter.FitMode")
      .Value("Unconstrained", F::FitMode::Unconstrained)
      .Value("MinSize", F::FitMode::MinSize)
      .Value("PreferredSize", F::FitMode::PreferredSize);
}

}  // namespace engine::script
