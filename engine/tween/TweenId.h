#pragma once
// An identifier tweens can be grouped and stopped by: a number, a text, or an
// engine object (matched by instance id, so a destroyed object's id never
// matches a new object at the same address).

#include "engine/core/Object.h"

#include <cstdint>
#include <string>

namespace engine {

class TweenId {
 public:
  TweenId() = default;
  TweenId(int64_t n) : kind_(Kind::Number), number_(n) {}
  TweenId(int n) : kind_(Kind::Number), number_(n) {}
  TweenId(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
  TweenId(const char* text) : kind_(Kind::Text), text_(text) {}
  static TweenId Of(const Object* obj) {
    TweenId id;
    if (obj) {
      id.kind_ = Kind::Object;
      id.number_ = obj->GetInstanceID();
    }
    return id;
  }

  bool empty() const { return kind_ == Kind::None; }
  bool operator==(const TweenId& o) const { return kind_ == o.kind_ && number_ == o.number_ && text_ == o.text_; }

 private:
  enum class Kind { None, Number, Text, Object };
  Kind kind_ = Kind::None;
  int64_t number_ = 0;
  std::string text_;
};

}  // namespace engine
