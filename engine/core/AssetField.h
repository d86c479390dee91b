#pragma once
// A scene-file field that holds an asset ({"asset": ...} values, resolved by the
// asset layer through the scene context).

#include "engine/core/ComponentRegistry.h"

namespace engine {

template <class T, class A>
std::pair<FieldSetter, FieldKind> AssetField(void (T::*setter)(A*)) {
  return {[setter](Component& c, const nlohmann::json& j, SceneContext& ctx) {
            (static_cast<T&>(c).*setter)(j.is_null() ? nullptr : dynamic_cast<A*>(ctx.ResolveAsset(j)));
          },
          FieldKind::Asset(FieldTypeNameOf<A>())};
}

}  // namespace engine
