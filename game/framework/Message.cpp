/*
 * Turns a message's loosely typed body into text by trying a fixed list of types.
 */
#include "game/framework/Message.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

namespace LuaFramework {

std::string Message::BodyText() const {
  if (!body_.has_value()) return {};
  // any_cast matches only the exact stored type, without conversions: an int 5 gives "5", while an
  // unsigned 5 falls through to "".
  if (auto* s = std::any_cast<std::string>(&body_)) return *s;
  if (auto* c = std::any_cast<const char*>(&body_)) return *c ? *c : "";
  if (auto* i = std::any_cast<int>(&body_)) return std::to_string(*i);
  if (auto* l = std::any_cast<long long>(&body_)) return std::to_string(*l);
  if (auto* f = std::any_cast<float>(&body_)) return fmt::format("{}", *f);
  if (auto* d = std::any_cast<double>(&body_)) return fmt::format("{}", *d);
  if (auto* b = std::any_cast<bool>(&body_)) return engine::BoolText(*b);
  return {};
}

}  // namespace LuaFramework
