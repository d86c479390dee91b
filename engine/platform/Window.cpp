/*
 * Shows finished frames in an SDL window and turns SDL events into input steps. Open starts SDL's
 * video subsystem and hands a complete State to the private constructor, so a Window that exists
 * has both a window and a renderer. Poll drains the event queue and remembers in State whether the
 * left button is down, since a drag spans many calls. Present uploads the frame into a cached
 * texture and draws it over the whole window. State's destructor releases the SDL handles, also
 * when Open gives up halfway.
 */
#include "engine/platform/Window.h"

#include "engine/render/FrameBuffer.h"

#include <SDL.h>
#include <fmt/format.h>

namespace engine {

// Created only after SDL_InitSubSystem has succeeded, because the destructor balances that one
// call.
struct Window::State {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // The size the texture was created with; Present reads it only while texture is set.
  int textureWidth = 0, textureHeight = 0;
  bool held = false;

  // Texture, renderer and window go in the reverse order of their creation, as each depends on the
  // next, and the subsystem goes last. The null checks cover a State whose window or renderer
  // could not be made.
  ~State() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height, std::string* error) {
  // The window is the only one of the process: closing it quits, so no
  // platform signal handler is wanted (the host keeps its own).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL2 holds the screen saver off by default; this leaves it to the desktop's settings.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Without a display named, SDL's probing only prints noise before failing.
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
    *error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = fmt::format("no display to open a window on ({})", SDL_GetError());
    return nullptr;
  }
  // SDL falls back to drivers that show nothing; a window nobody can see is
  // no window, unless the person asked for that driver by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string name = driver ? driver : "";
  if ((name == "offscreen" || name == "dummy" || name == "evdev") && !SDL_getenv("SDL_VIDEODRIVER")) {
    // No State owns the subsystem yet, so this path quits it by hand. Later returns leave that to
    // ~State.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *error = "no display to open a window on (only a driver that shows nothing is available)";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (state->window) state->renderer = SDL_CreateRenderer(state->window, -1, 0);
  if (!state->window || !state->renderer) {
    *error = fmt::format("cannot open a window ({})", SDL_GetError());
    return nullptr;
  }
  // SDL sends SDL_TEXTINPUT only while text input is on, and Poll's Text steps depend on it.
  SDL_StartTextInput();
  return std::unique_ptr<Window>(new Window(std::move(state)));
}

Window::Window(std::unique_ptr<State> state) : state_(std::move(state)) {}
Window::~Window() = default;

Window::Events Window::Poll() {
  Events out;
  // Read up front so the size is filled in even when no event is waiting.
  SDL_GetWindowSize(state_->window, &out.width, &out.height);
  // The emulated screen follows the window's size, so a window position is
  // a screen pixel.
  auto point = [&](InputAction::Type type, int x, int y) {
    InputAction a;
    a.type = type;
    a.frame = 0;
    a.x = static_cast<float>(x);
    a.y = static_cast<float>(y);
    out.input.push_back(a);
  };
  auto key = [&](const char* name) {
    InputAction a;
    a.type = InputAction::Type::Key;
    a.frame = 0;
    a.text = name;
    out.input.push_back(a);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: out.closed = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.closed = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SDL_GetWindowSize(state_->window, &out.width, &out.height);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // The held flag makes presses and releases alternate: a repeated press is dropped, and so
        // is a release whose press was not seen here.
        if (e.button.button == SDL_BUTTON_LEFT && !state_->held) {
          state_->held = true;
          point(InputAction::Type::Press, e.button.x, e.button.y);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && state_->held) {
          state_->held = false;
          point(InputAction::Type::Release, e.button.x, e.button.y);
        }
        break;
      case SDL_MOUSEMOTION:
        // A touch screen knows no hover: only a held pointer moves.
        if (state_->held) point(InputAction::Type::Move, e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        // Appends the step with its position first; the wheel amounts are then filled in through
        // back().
        point(InputAction::Type::Scroll, x, y);
        // SDL negates the amounts for flipped scrolling, and the factor undoes that: y = -2 with
        // the flipped direction gives dy = 2.
        float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        out.input.back().dx = flip * static_cast<float>(e.wheel.x);
        out.input.back().dy = flip * static_cast<float>(e.wheel.y);
        break;
      }
      case SDL_TEXTINPUT: {
        InputAction a;
        a.type = InputAction::Type::Text;
        a.frame = 0;
        a.text = e.text.text;
        out.input.push_back(std::move(a));
        break;
      }
      // Key repeats are not filtered, so holding Backspace gives one step per repeat. Printable
      // keys fall to the default case and arrive as Text instead.
      case SDL_KEYDOWN:
        switch (e.key.keysym.sym) {
          case SDLK_BACKSPACE: key("Backspace"); break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER: key("Enter"); break;
          case SDLK_ESCAPE: key("Escape"); break;
          case SDLK_LEFT: key("Left"); break;
          case SDLK_RIGHT: key("Right"); break;
          case SDLK_UP: key("Up"); break;
          case SDLK_DOWN: key("Down"); break;
          default: break;
        }
        break;
      default: break;
    }
  }
  return out;
}

void Window::Present(const FrameBuffer& frame) {
  State& s = *state_;
  if (frame.width() <= 0 || frame.height() <= 0) return;
  if (!s.texture || s.textureWidth != frame.width() || s.textureHeight != frame.height()) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame.width(),
                                  frame.height());
    // The texture is null here, so the next call tries to create it again.
    if (!s.texture) return;
    s.textureWidth = frame.width();
    s.textureHeight = frame.height();
  }
  // The last argument is the byte length of a row at four bytes a pixel: 640 pixels give 2560.
  // Calling pixels() also makes the rasterizer finish the draws it still holds for this frame.
  SDL_UpdateTexture(s.texture, nullptr, frame.pixels().data(), frame.width() * 4);
  SDL_RenderClear(s.renderer);
  // The frame's rows run bottom-up; the window's top-down.
  SDL_RenderCopyEx(s.renderer, s.texture, nullptr, nullptr, 0, nullptr, SDL_FLIP_VERTICAL);
  SDL_RenderPresent(s.renderer);
}

}  // namespace engine
