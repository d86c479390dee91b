/*
 * Reads, plays back and records user input as text, one JSON object per line. ReadInputScript
 * turns a file into actions through ParseInputLine; InputPlayer::Add breaks taps and drags into
 * press, move and release steps sorted by frame, and Inject hands the steps that are due to
 * InjectInput, which calls the UI or resizes the screen. InputRecorder goes the other way and
 * writes actions with FormatInputLine in the form the parser accepts. Positions stay in the
 * script's top-left pixel coordinates until InjectInput converts them.
 */
#include "engine/platform/InputScript.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/ui/UiInput.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace engine {
namespace {

using Type = InputAction::Type;

struct TypeName {
  Type type;
  const char* name;
};
// Serves both directions, parsing and formatting. A type left out here cannot be parsed, and
// NameOf would write it as "tap".
constexpr TypeName kTypes[] = {{Type::Tap, "tap"},         {Type::Press, "press"}, {Type::Move, "move"},
                               {Type::Release, "release"}, {Type::Drag, "drag"},   {Type::Scroll, "scroll"},
                               {Type::Text, "text"},       {Type::Key, "key"},     {Type::Resize, "resize"}};
// Keep in step with InjectInput, whose last branch treats every key it does not name as Down.
constexpr const char* kKeys[] = {"Backspace", "Enter", "Escape", "Left", "Right", "Up", "Down"};

const char* NameOf(Type type) {
  for (const auto& t : kTypes)
    if (t.type == type) return t.name;
  return "tap";
}

// A finite number field; screen positions stay far inside float range.
bool Number(const nlohmann::json& j, const char* key, float* out, std::string* error) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) {
    *error = fmt::format("\"{}\" must be a number", key);
    return false;
  }
  // Read as a double so that the range is checked before the value is narrowed to float.
  double v = it->get<double>();
  if (!std::isfinite(v) || std::fabs(v) > 1e7) {
    *error = fmt::format("\"{}\" is out of range", key);
    return false;
  }
  *out = static_cast<float>(v);
  return true;
}

bool Count(const nlohmann::json& j, const char* key, int min, int* out, std::string* error) {
  auto it = j.find(key);
  // Compared as 64-bit, so a number too big for int is refused rather than cut down to a wrong
  // one. The upper bound also keeps a parsed drag's frame + frames at 200 million or less, well
  // inside int. A value written as 1.0 is not an integer here and fails.
  if (it == j.end() || !it->is_number_integer() || it->get<int64_t>() < min || it->get<int64_t>() > 100000000) {
    *error = fmt::format("\"{}\" must be a whole number from {}", key, min);
    return false;
  }
  *out = static_cast<int>(it->get<int64_t>());
  return true;
}

// Flips y with the screen height at the time of the call: on a screen 1080 high, y 0 becomes
// 1079.5 and y 1079 becomes 0.5.
Vector2 ToScreen(float x, float y) {
  // Pixel centres; the UI's screen space has its origin at the bottom left.
  return {x + 0.5f, static_cast<float>(Screen::height()) - y - 0.5f};
}

}  // namespace

// Fills a local action and moves it to out only at the end, so a failed line leaves out untouched.
// error must not be null, as each failure writes its reason there. Keys that the type does not
// need are ignored.
bool ParseInputLine(const std::string& line, InputAction* out, std::string* error) {
  // The last argument turns exceptions off; bad JSON comes back as a discarded value instead.
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *error = "not a JSON object";
    return false;
  }
  InputAction a;
  auto type = j.find("type");
  if (type == j.end() || !type->is_string()) {
    *error = "\"type\" must be a string";
    return false;
  }
  const auto* found =
      std::find_if(std::begin(kTypes), std::end(kTypes), [&](const TypeName& t) { return *type == t.name; });
  if (found == std::end(kTypes)) {
    *error = fmt::format("unknown type \"{}\"", type->get<std::string>());
    return false;
  }
  a.type = found->type;
  if (!Count(j, "frame", 1, &a.frame, error)) return false;
  switch (a.type) {
    case Type::Text: {
      auto t = j.find("text");
      if (t == j.end() || !t->is_string()) {
        *error = "\"text\" must be a string";
        return false;
      }
      a.text = t->get<std::string>();
      break;
    }
    case Type::Key: {
      auto k = j.find("key");
      if (k == j.end() || !k->is_string() ||
          std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* name) { return *k == name; })) {
        *error = "\"key\" must be Backspace, Enter, Escape, Left, Right, Up or Down";
        return false;
      }
      a.text = k->get<std::string>();
      break;
    }
    case Type::Resize:
      if (!Count(j, "width", 1, &a.width, error) || !Count(j, "height", 1, &a.height, error)) return false;
      if (a.width > 16384 || a.height > 16384) {
        *error = "a screen is at most 16384 pixels wide and high";
        return false;
      }
      break;
    // Every pointer type needs a position; drag and scroll then ask for their extra fields.
    default:
      if (!Number(j, "x", &a.x, error) || !Number(j, "y", &a.y, error)) return false;
      if (a.type == Type::Drag && (!Number(j, "toX", &a.toX, error) || !Number(j, "toY", &a.toY, error) ||
                                   !Count(j, "frames", 1, &a.frames, error)))
        return false;
      if (a.type == Type::Scroll && (!Number(j, "dx", &a.dx, error) || !Number(j, "dy", &a.dy, error))) return false;
      break;
  }
  *out = std::move(a);
  return true;
}

std::string FormatInputLine(const InputAction& a) {
  // The ordered variant keeps keys in insertion order, so each line starts with frame and type.
  nlohmann::ordered_json j;
  j["frame"] = a.frame;
  j["type"] = NameOf(a.type);
  if (a.type == Type::Text) {
    j["text"] = a.text;
  } else if (a.type == Type::Key) {
    j["key"] = a.text;
  } else if (a.type == Type::Resize) {
    j["width"] = a.width;
    j["height"] = a.height;
  } else {
    j["x"] = a.x;
    j["y"] = a.y;
    if (a.type == Type::Drag) {
      j["toX"] = a.toX;
      j["toY"] = a.toY;
      j["frames"] = a.frames;
    }
    if (a.type == Type::Scroll) {
      j["dx"] = a.dx;
      j["dy"] = a.dy;
    }
  }
  // Invalid UTF-8 from a platform's text input is replaced, not thrown.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<InputAction>> ReadInputScript(const std::string& path, std::string* error) {
  auto text = fs::ReadFile(path);
  if (!text) {
    *error = fmt::format("{}: cannot read the file", path);
    return std::nullopt;
  }
  std::vector<InputAction> actions;
  std::istringstream in(*text);
  std::string line;
  // Blank lines are skipped but still counted, so the number in an error matches the line in the
  // file. The first bad line rejects the whole script.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    InputAction a;
    std::string why;
    if (!ParseInputLine(line, &a, &why)) {
      *error = fmt::format("{}:{}: {}", path, number, why);
      return std::nullopt;
    }
    actions.push_back(std::move(a));
  }
  return actions;
}

void InputPlayer::Add(const std::vector<InputAction>& actions) {
  // Steps already played are dropped and the pending ones go first, so in a shared frame they run
  // before the new ones.
  std::vector<InputAction> steps(steps_.begin() + static_cast<std::ptrdiff_t>(next_), steps_.end());
  for (const InputAction& a : actions) {
    InputAction step = a;
    if (a.type == Type::Tap) {
      step.type = Type::Press;
      steps.push_back(step);
      step.type = Type::Release;
      steps.push_back(step);
    } else if (a.type == Type::Drag) {
      step.type = Type::Press;
      steps.push_back(step);
      // A drag at frame 10 from x 0 to 100 over 4 frames presses at 10, then moves to 25, 50, 75
      // and 100 in frames 11 to 14.
      for (int i = 1; i <= a.frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(a.frames);
        step.type = Type::Move;
        step.frame = a.frame + i;
        step.x = a.x + (a.toX - a.x) * t;
        step.y = a.y + (a.toY - a.y) * t;
        steps.push_back(step);
      }
      // The step still holds the last move's frame and position, so the release comes in that same
      // frame, after the move.
      step.type = Type::Release;
      steps.push_back(step);
    } else {
      steps.push_back(step);
    }
  }
  // Steps of one frame keep the order they were written in.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const InputAction& l, const InputAction& r) { return l.frame < r.frame; });
  steps_ = std::move(steps);
  next_ = 0;
}

// Plays everything due up to this frame, so steps of frames that were skipped arrive late rather
// than get lost. It stops at the first later step, which relies on the order Add sets up.
void InputPlayer::Inject(int frame) {
  while (next_ < steps_.size() && steps_[next_].frame <= frame) InjectInput(steps_[next_++]);
}

void InjectInput(const InputAction& a) {
  switch (a.type) {
    case Type::Press: UiInput::PointerDown(ToScreen(a.x, a.y)); break;
    case Type::Move: UiInput::PointerMove(ToScreen(a.x, a.y)); break;
    case Type::Release: UiInput::PointerUp(ToScreen(a.x, a.y)); break;
    case Type::Scroll: UiInput::Scroll(ToScreen(a.x, a.y), {a.dx, a.dy}); break;
    case Type::Text: UiInput::Text(a.text); break;
    case Type::Key:
      if (a.text == "Backspace") {
        // Backspace travels as a character in the text input, not as a command of its own.
        UiInput::Text("\b");
      } else if (a.text == "Enter") {
        UiInput::Submit();
      } else if (a.text == "Escape") {
        UiInput::Cancel();
      } else {
        UiInput::Navigate(a.text == "Left"    ? MoveDirection::Left
                          : a.text == "Right" ? MoveDirection::Right
                          : a.text == "Up"    ? MoveDirection::Up
                                              : MoveDirection::Down);
      }
      break;
    case Type::Resize: Engine::Current().device().SetScreenSize(a.width, a.height); break;
    // A whole gesture passed in directly is delivered within this one call: giving the temporary
    // player the gesture's last frame, 14 for a drag at 10 over 4 frames, makes all its steps due.
    case Type::Tap:
    case Type::Drag: InputPlayer({a}).Inject(a.frame + a.frames); break;
  }
}

// Mode "w" empties an existing file. If opening fails, file_ is null and Record does nothing.
InputRecorder::InputRecorder(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}

InputRecorder::~InputRecorder() {
  if (file_) std::fclose(file_);
}

void InputRecorder::Record(const InputAction& action) {
  if (!file_) return;
  std::string line = FormatInputLine(action);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), file_);
  // Flushed after every line, so the actions recorded so far are handed to the system even if the
  // program ends abruptly.
  std::fflush(file_);
}

}  // namespace engine
