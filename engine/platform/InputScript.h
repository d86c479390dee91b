#pragma once
// Scripted input: what a person does with the pointer and the keyboard, as
// steps on numbered frames (from 1), one JSON object per line:
//   {"frame":F,"type":"tap","x":X,"y":Y}          press and release on frame F
//   {"frame":F,"type":"press"|"move"|"release","x":X,"y":Y}
//   {"frame":F,"type":"drag","x":X,"y":Y,"toX":X2,"toY":Y2,"frames":N}
//                                 press on F, moves on F+1..F+N, release on F+N
//   {"frame":F,"type":"scroll","x":X,"y":Y,"dx":DX,"dy":DY}   the wheel
//   {"frame":F,"type":"text","text":"UTF-8"}    typed into the focused field
//   {"frame":F,"type":"key","key":"Backspace"|"Enter"|"Escape"|"Left"|"Right"|"Up"|"Down"}
//   {"frame":F,"type":"resize","width":W,"height":H}   the window, so the screen
// Positions are screen pixels from the top-left corner, as a window shows
// them; the pointer is the primary touch. The window records in this format
// and headless runs replay it, so a run played by hand replays frame for frame.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct InputAction {
  enum class Type { Tap, Press, Move, Release, Drag, Scroll, Text, Key, Resize };
  Type type = Type::Tap;
  int frame = 1;
  float x = 0, y = 0;
  float toX = 0, toY = 0;     // drag: the end point
  int frames = 1;             // drag: frames from the press to the release
  float dx = 0, dy = 0;       // scroll: wheel steps, up and right positive
  std::string text;           // text: the typed text; key: the key's name
  int width = 0, height = 0;  // resize: the screen's new size in pixels
};

// One line of a script; false with *error (one line) when it is not a step.
bool ParseInputLine(const std::string& line, InputAction* out, std::string* error);
// The step as one JSON line (no newline).
std::string FormatInputLine(const InputAction& action);
// A whole script; blank lines are skipped. Errors read "PATH:LINE: why".
std::optional<std::vector<InputAction>> ReadInputScript(const std::string& path, std::string* error);

// Feeds scripted steps to the UI input queue on their frames.
class InputPlayer {
 public:
  InputPlayer() = default;
  explicit InputPlayer(const std::vector<InputAction>& actions) { Add(actions); }
  void Add(const std::vector<InputAction>& actions);
  // Queues what belongs to this frame, for the frame about to run.
  void Inject(int frame);
  bool done() const { return next_ >= steps_.size(); }

 private:
  std::vector<InputAction> steps_;  // primitive steps (no tap or drag), in frame order
  size_t next_ = 0;
};

// Queues one primitive step (press, move, release, scroll, text, key) now; a
// resize changes the emulated screen at once.
void InjectInput(const InputAction& action);

// Appends steps to a script file as they happen, flushed line by line so a run
// that is killed keeps what came before.
class InputRecorder {
 public:
  explicit InputRecorder(const std::string& path);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;
  bool ok() const { return file_ != nullptr; }
  void Record(const InputAction& action);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace engine
