#pragma once
// The startup loading view on "LoadingPanel": the status line, the percentage
// and its bar, the error button (restart), the clear-cache button and a
// two-button tip dialog, driven by the notifications "UpdateMessage" and
// "UpdateExtract". It binds to the children the first scene authors and
// creates none; while unbound it ignores every notification. It also logs the
// loading screen's layout ("[STARTUP_UI]") at wake-up, first frame and 1 s.

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeName.h"
#include "game/framework/Base.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Transform;
class GameObject;
class Button;
class Slider;
class Text;
}  // namespace engine

namespace LuaFramework {

class AppView : public View {
  ENGINE_TYPE(AppView)

 public:
  enum class TipFlag : int32_t { CLEAR = 0, SHUTDOWN = 1 };

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnMessage(const Message& message) override;

  void UpdateMessage(const std::string& data);
  void UpdateExtract(const std::string& data);
  void UpdateDownload(const std::string& data) { message = data; }
  void UpdateProgress(const std::string& data) { message = data; }
  void ShowErrorTip(const std::string& str, TipFlag flag);
  void LogStartupViewState(std::string_view stage);

  // The handlers of the panel's buttons.
  void OnErrorClick();
  void OnClearClick();
  void OnConfirmClick();
  void OnCancelClick();

  std::string message;
  engine::Ref<engine::Transform> LoadingPanel;
  engine::Ref<engine::Text> desc;
  engine::Ref<engine::Text> progress;
  engine::Ref<engine::Slider> bar;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::GameObject> tipGo;
  engine::Ref<engine::Text> tipDesTex;
  TipFlag tipFlag = TipFlag::CLEAR;
  engine::Ref<engine::Text> tipBtnTex;
  bool m_enabled = false;

 private:
  engine::Routine LogAfterOneSecond();
  // Binds a click of button to fn, remembering it so a later wake-up or the
  // view's end takes it away again (each wake-up binds afresh, exactly once).
  void Listen(engine::Button* button, std::function<void()> fn);
  void ForgetListeners();

  std::vector<std::pair<engine::Ref<engine::Button>, int>> _clickListeners;
};

}  // namespace LuaFramework
