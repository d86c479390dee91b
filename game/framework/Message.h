#pragma once
// A notification sent through the facade: a name, an optional body of any type
// and a type that this system never sets.

#include <any>
#include <optional>
#include <string>
#include <utility>

namespace LuaFramework {

class Message {
 public:
  Message(std::string name, std::any body = {}) : name_(std::move(name)), body_(std::move(body)) {}

  const std::string& Name() const { return name_; }
  const std::any& Body() const { return body_; }
  std::any& Body() { return body_; }
  void SetBody(std::any body) { body_ = std::move(body); }
  const std::optional<std::string>& Type() const { return type_; }

  // The body's own text form: a string as it is, a number in decimal, a boolean
  // as "True"/"False"; "" for an absent body or one without a text form.
  std::string BodyText() const;

 private:
  std::string name_;
  std::any body_;
  std::optional<std::string> type_;
};

// The body of a "DispatchMessage": an event code and its payload (absent for the
// connection events).
using SocketEvent = std::pair<std::string, std::optional<std::string>>;

}  // namespace LuaFramework
