/*
 * Reads elements by script index; the negated comparison also turns NaN away before the cast.
 */
#include "engine/script/ScriptArray.h"

#include <cmath>

namespace engine::script {

ScriptValue ScriptArray::At(double i) const {
  if (!(i >= 1) || i > static_cast<double>(items_.size()) || std::floor(i) != i) return {};
  return items_[static_cast<size_t>(i) - 1];
}

}  // namespace engine::script
