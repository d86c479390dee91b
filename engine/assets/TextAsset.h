#pragma once
// TextAsset: a file's bytes kept as they are (text, JSON, scripts, binary data).

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

#include <string>
#include <string_view>

namespace engine {

class TextAsset final : public Object {
  ENGINE_TYPE(TextAsset)

 public:
  TextAsset(std::string name, std::string bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}

  const std::string& text() const { return bytes_; }
  std::string_view bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

}  // namespace engine
