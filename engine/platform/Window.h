#pragma once
// Window: a resizable desktop window that shows the frames the software
// renderer draws, and turns the person's mouse and keyboard into scripted
// input steps (InputScript.h): the left button as the primary touch, the
// wheel as scroll, text from the platform's text input (composed text
// included), Backspace, Enter, Escape and the arrows. Positions come back in
// the emulated screen's pixels, whatever the window's scale.

#include "engine/platform/InputScript.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class FrameBuffer;

class Window {
 public:
  // Opens a window of width x height; null with *error when there is no
  // display to open it on.
  static std::unique_ptr<Window> Open(const std::string& title, int width, int height, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  struct Events {
    std::vector<InputAction> input;  // frame left 0: the caller numbers them
    bool closed = false;             // the person closed the window
    int width = 0, height = 0;       // the window's size in screen pixels now
  };
  // Takes what happened since the last call. Never blocks.
  Events Poll();
  // Shows the frame (rows bottom-up, as the renderer draws them).
  void Present(const FrameBuffer& frame);

 private:
  struct State;
  explicit Window(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace engine
