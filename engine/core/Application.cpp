/*
 * Static accessors that pass questions about the running application on to the current engine:
 * quitting goes to the engine itself, the rest to its device. They keep no state of their own, so
 * a value set here is stored in the device and read back from there. A current engine is therefore
 * needed before any of them is used.
 */
#include "engine/core/Application.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Looked up on each call instead of being cached, so the accessors follow a change of the current
// engine.
Device& Dev() { return Engine::Current().device(); }
}  // namespace

RuntimePlatform Application::platform() { return Dev().platform(); }
const std::string& Application::identifier() { return Dev().settings().identifier; }
const std::string& Application::version() { return Dev().settings().version; }
const std::string& Application::persistentDataPath() { return Dev().persistentDataPath(); }
const std::string& Application::packageContentPath() { return Dev().packageContentPath(); }
const std::string& Application::dataPath() { return Dev().dataPath(); }
const std::string& Application::temporaryCachePath() { return Dev().temporaryCachePath(); }
NetworkReachability Application::internetReachability() { return Dev().reachability(); }
int Application::targetFrameRate() { return Dev().targetFrameRate; }
void Application::set_targetFrameRate(int fps) { Dev().targetFrameRate = fps; }
void Application::Quit(int exitCode) { Engine::Current().Quit(exitCode); }
bool Application::isQuitting() { return Engine::Current().quitRequested(); }

int Screen::width() { return Dev().screenWidth(); }
int Screen::height() { return Dev().screenHeight(); }
float Screen::dpi() { return Dev().dpi(); }
int Screen::sleepTimeout() { return Dev().sleepTimeout; }
void Screen::set_sleepTimeout(int timeout) { Dev().sleepTimeout = timeout; }

bool Input::multiTouchEnabled() { return Dev().multiTouchEnabled; }
void Input::set_multiTouchEnabled(bool enabled) { Dev().multiTouchEnabled = enabled; }

}  // namespace engine
