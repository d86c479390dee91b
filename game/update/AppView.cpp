/*
 * Shows startup progress on a panel found in the scene and handles its buttons. Awake subscribes
 * to the update notifications, finds the panel and stores references to its children; OnMessage
 * then turns a notification's body into text and routes it by name to the handler that changes the
 * widgets. The buttons share one tip dialog whose current meaning is held in tipFlag: ShowErrorTip
 * sets it, and the confirm and cancel handlers read it. A child may be missing, so its reference
 * is checked before use.
 */
#include "game/update/AppView.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasMesh.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/AppDataUtil.h"
#include "game/framework/Message.h"
#include "game/framework/NotiConst.h"
#include "game/framework/Restart.h"

#include <fmt/format.h>

#include <any>

namespace LuaFramework {

using engine::GameObject;
using engine::Log;

namespace {

// Built on the first call and shared by the remove and register calls in Awake, so both work on
// the same names. A name added here also needs a branch in OnMessage.
const std::vector<std::string>& MessageList() {
  static const std::vector<std::string> names = {NotiConst::UPDATE_MESSAGE, NotiConst::UPDATE_EXTRACT,
                                                 NotiConst::UPDATE_DOWNLOAD, NotiConst::UPDATE_PROGRESS};
  return names;
}

// The body's own text form.
std::string BodyText(const std::any& body) {
  // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the types
  // can be tried in turn. The match is exact: an empty body or another type, float included, ends
  // as an empty string, which UpdateExtract takes as a request to clear the percentage.
  if (const auto* s = std::any_cast<std::string>(&body)) return *s;
  // A null C string is turned into empty text, because a std::string must not be built from a null
  // pointer.
  if (const auto* c = std::any_cast<const char*>(&body)) return *c ? *c : "";
  if (const auto* i = std::any_cast<int>(&body)) return std::to_string(*i);
  if (const auto* d = std::any_cast<double>(&body)) return fmt::format("{}", *d);
  return {};
}

const char* Bool(bool b) { return b ? "True" : "False"; }

std::string Scale(engine::Vector3 v) { return fmt::format("({0:.6f},{1:.6f},{2:.6f})", v.x, v.y, v.z); }

// A null parent and a missing child both give null, so Awake can look below a missing "Tip"
// without a check of its own.
template <class T>
T* ChildComponent(engine::Transform* parent, std::string_view path) {
  engine::Transform* child = parent ? parent->Find(path) : nullptr;
  return child ? child->gameObject()->GetComponent<T>() : nullptr;
}

}  // namespace

void AppView::Awake() {
  Log::Info("[STARTUP_UI] AppView.Awake begin");
  // Removed first, so that a repeated Awake does not register the same names on top of an earlier
  // registration.
  RemoveMessage(this, MessageList());
  RegisterMessage(this, MessageList());
  GameObject* panel = GameObject::Find("Canvas/Windows/LoadingPanel");
  Log::Info(fmt::format("[STARTUP_UI] AppView.Find LoadingPanel:{0}", Bool(panel != nullptr)));
  // The view is already registered here, so notifications still arrive. After a first Awake that
  // stops at this point, LoadingPanel is empty and the handlers just record the text in message.
  if (!panel) {
    Log::Error("[STARTUP_UI] AppView failed: Canvas/Windows/LoadingPanel is null");
    return;
  }
  engine::Transform* root = panel->transform();
  // Set before the log call, which reads the panel from this field.
  LoadingPanel = engine::Ref<engine::Transform>(root);
  LogStartupViewState("AwakeBeforeBind");

  desc = engine::Ref<engine::Text>(ChildComponent<engine::Text>(root, "Desc"));
  bar = engine::Ref<engine::Slider>(ChildComponent<engine::Slider>(root, "Slider"));
  progress = engine::Ref<engine::Text>(ChildComponent<engine::Text>(root, "Progress"));
  auto fontName = [](engine::Text* t) -> std::string {
    return t && t->font() ? t->font()->name() : std::string("<null>");
  };
  Log::Info(fmt::format("[STARTUP_UI] AppView.Text descFont:{0} descSize:{1} progressFont:{2} progressSize:{3}",
                        fontName(desc.get()), desc ? desc->fontSize() : -1, fontName(progress.get()),
                        progress ? progress->fontSize() : -1));

  engine::Transform* tip = root->Find("Tip");
  tipGo = engine::Ref<GameObject>(tip ? tip->gameObject() : nullptr);
  tipDesTex = engine::Ref<engine::Text>(ChildComponent<engine::Text>(tip, "Des"));
  tipBtnTex = engine::Ref<engine::Text>(ChildComponent<engine::Text>(tip, "CancelBtn/Text"));
  ForgetListeners();
  Listen(ChildComponent<engine::Button>(tip, "ConfirmBtn"), [this] { OnConfirmClick(); });
  Listen(ChildComponent<engine::Button>(tip, "CancelBtn"), [this] { OnCancelClick(); });
  button = engine::Ref<engine::Button>(ChildComponent<engine::Button>(root, "Error"));
  Listen(button.get(), [this] { OnErrorClick(); });
  Listen(ChildComponent<engine::Button>(root, "Error/Clear"), [this] { OnClearClick(); });
  Log::Info("[STARTUP_UI] AppView.Awake end");
}

// A null target is skipped, so a missing button costs only its own action. The id from AddListener
// is kept beside the button because RemoveListener needs it.
void AppView::Listen(engine::Button* target, std::function<void()> fn) {
  if (target) _clickListeners.emplace_back(target, target->onClick.AddListener(std::move(fn)));
}

// Buttons whose reference yields null are passed over. The list is emptied either way, so a second
// call has nothing to remove.
void AppView::ForgetListeners() {
  for (auto& [target, id] : _clickListeners)
    if (engine::Button* b = target.get()) b->onClick.RemoveListener(id);
  _clickListeners.clear();
}

// The click handlers capture this, so they must come off the buttons before the view is gone.
void AppView::OnDestroy() { ForgetListeners(); }

void AppView::Start() {
  LogStartupViewState("Start");
  StartRoutine(LogAfterOneSecond(), "LogStartupViewState");
}

engine::Routine AppView::LogAfterOneSecond() {
  co_await engine::Seconds(1.0f);
  LogStartupViewState("After1s");
}

// The first matching name wins and an unknown name is ignored. UPDATE_DOWNLOAD and UPDATE_PROGRESS
// only store their text in message; no widget changes.
void AppView::OnMessage(const Message& msg) {
  std::string text = BodyText(msg.Body());
  const std::string& name = msg.Name();
  if (name == NotiConst::UPDATE_MESSAGE)
    UpdateMessage(text);
  else if (name == NotiConst::UPDATE_EXTRACT)
    UpdateExtract(text);
  else if (name == NotiConst::UPDATE_DOWNLOAD)
    UpdateDownload(text);
  else if (name == NotiConst::UPDATE_PROGRESS)
    UpdateProgress(text);
}

void AppView::UpdateMessage(const std::string& data) {
  message = data;
  if (!LoadingPanel) return;
  // The panel is activated once, by the first message that finds it bound. The view does not clear
  // m_enabled again, so if something else hides the panel later, further messages change the text
  // without showing it.
  if (!m_enabled) {
    LoadingPanel->gameObject()->SetActive(true);
    m_enabled = true;
  }
  if (desc) desc->set_text(data);
}

void AppView::UpdateExtract(const std::string& data) {
  message = data;
  if (!LoadingPanel) return;
  // Empty text clears the label but leaves the bar, "Over" changes no widget, and "Error" shows
  // the button whose click restarts. Other text is taken as a percentage: "42.5" shows "42.5%" and
  // sets the bar to 0.425.
  if (data.empty()) {
    if (progress) progress->set_text("");
  } else if (data == "Over") {
  } else if (data == "Error") {
    if (button) button->gameObject()->SetActive(true);
  } else {
    if (progress) progress->set_text(data + "%");
    // The pipeline sends only numbers here; anything else leaves the bar.
    char* end = nullptr;
    // strtod leaves end at the first character it could not use, so a terminator there means the
    // whole text was a number. With "12abc" the label still changes, but the bar does not.
    double value = std::strtod(data.c_str(), &end);
    if (bar && end && *end == '\0') bar->set_value(static_cast<float>(value / 100.0));
  }
}

// The flag decides what both dialog buttons do next, so it is set together with the text. The
// second button reads "quit game" for SHUTDOWN, where it really quits, and "cancel" otherwise.
void AppView::ShowErrorTip(const std::string& str, TipFlag flag) {
  if (tipDesTex) tipDesTex->set_text(str);
  tipFlag = flag;
  if (tipBtnTex) tipBtnTex->set_text(flag == TipFlag::SHUTDOWN ? "退出游戏" : "取消");
  if (tipGo) tipGo->SetActive(true);
}

// The button is hidden before the restart is requested; another "Error" extract notification would
// show it again.
void AppView::OnErrorClick() {
  if (button) button->gameObject()->SetActive(false);
  RestartApplication();
}

// Nothing is deleted yet: this asks whether to clear the cache, and the work waits for
// OnConfirmClick.
void AppView::OnClearClick() { ShowErrorTip("是否清空缓存？", TipFlag::CLEAR); }

// Clearing takes two confirmations through the same dialog. With CLEAR, the first one clears the
// files and reopens the dialog as SHUTDOWN, asking whether to reload the game; the second one then
// restarts.
void AppView::OnConfirmClick() {
  if (tipFlag == TipFlag::SHUTDOWN) {
    RestartApplication();
  } else {
    AppDataUtil::ClearFiles(false);
    ShowErrorTip("是否重新加载游戏?", TipFlag::SHUTDOWN);
  }
}

// After the files were cleared the flag is SHUTDOWN, so cancelling quits the application. Before
// that it only hides the dialog and leaves the files alone.
void AppView::OnCancelClick() {
  if (tipFlag == TipFlag::SHUTDOWN)
    engine::Application::Quit();
  else if (tipGo)
    tipGo->SetActive(false);
}

// Reads the scene without changing it, so it can be called at any stage. Absent objects print as
// "<null>", "False", -1 or -999 instead of stopping the line.
void AppView::LogStartupViewState(std::string_view stage) {
  using namespace engine;
  GameObject* canvasGo = GameObject::Find("Canvas");
  GameObject* windows = GameObject::Find("Canvas/Windows");
  GameObject* cameraGo = GameObject::Find("Canvas/UiCamera");
  Canvas* canvas = canvasGo ? canvasGo->GetComponent<Canvas>() : nullptr;
  CanvasScaler* scaler = canvasGo ? canvasGo->GetComponent<CanvasScaler>() : nullptr;
  // The panel comes from the bound field, unlike the objects looked up by path above, so its
  // values are placeholders until Awake has bound it.
  Transform* panel = LoadingPanel.get();
  GameObject* panelGo = panel ? panel->gameObject() : nullptr;
  // Null when the panel has a plain Transform; its size and corners then print as "<null>".
  auto* rect = dynamic_cast<RectTransform*>(panel);
  RawImage* raw = panelGo ? panelGo->GetComponent<RawImage>() : nullptr;
  CanvasMesh* renderer = panelGo ? panelGo->GetComponent<CanvasMesh>() : nullptr;
  CanvasMesh* rawRenderer = raw ? raw->gameObject()->GetComponent<CanvasMesh>() : nullptr;
  Camera* camera = cameraGo ? cameraGo->GetComponent<Camera>() : nullptr;
  const std::string null = "<null>";

  std::string corners = null;
  if (rect) {
    auto c = rect->GetWorldCorners();
    corners = fmt::format("[{0},{1},{2},{3}]", Scale(c[0]), Scale(c[1]), Scale(c[2]), Scale(c[3]));
  }
  Texture* texture = raw ? raw->texture() : nullptr;
  // Tells three cases apart in the log: no texture, a texture of another kind ("<not Texture2D>"),
  // and a Texture2D with its format name.
  auto* texture2d = dynamic_cast<Texture2D*>(texture);
  Material* material = raw ? raw->material() : nullptr;
  Shader* shader = material ? material->shader() : nullptr;

  // The placeholders are numbered 0 to 45 and the arguments follow in that order. An argument
  // inserted in the middle shifts the later ones under the wrong labels unless the numbers are
  // changed too.
  std::string line = fmt::format(
      "[STARTUP_UI] AppView.{0} frame:{1} time:{2:.3f} platform:{3} screen:{4}x{5} dpi:{6:.1f} canvas:{7} "
      "canvasActive:{8} canvasEnabled:{9} canvasScale:{10} canvasLossy:{11} renderMode:{12} order:{13} "
      "worldCam:{14} plane:{15} scaler:{16} scalerRef:{17} match:{18:.3f} windows:{19} loadingActive:{20}/{21} "
      "loadingScale:{22} loadingLossy:{23} loadingSize:{24} loadingCorners:{25} rawImage:{26} rawEnabled:{27} "
      "rawRaycast:{28} rawDepth:{29} rawTexture:{30} rawTexSize:{31} rawTex2DFormat:{32} rawColor:{33} "
      "rawMat:{34} rawShader:{35} cullTransparent:{36} crCull:{37} cam:{38} camEnabled:{39} camActive:{40} "
      "camClear:{41} camBg:{42} camDepth:{43} camCulling:{44} camTarget:{45}",
      stage, Time::frameCount(), Time::realtimeSinceStartup(), RuntimePlatformName(Application::platform()),
      Screen::width(), Screen::height(), Screen::dpi(), Bool(canvasGo != nullptr),
      Bool(canvasGo && canvasGo->activeInHierarchy()), Bool(canvas && canvas->enabled()),
      canvasGo ? Scale(canvasGo->transform()->localScale()) : null,
      canvasGo ? Scale(canvasGo->transform()->lossyScale()) : null,
      canvas ? std::string(RenderModeName(canvas->renderMode())) : null, canvas ? canvas->sortingOrder() : -1,
      canvas && canvas->worldCamera() ? canvas->worldCamera()->name() : null,
      canvas ? fmt::format("{}", canvas->planeDistance()) : "-1", Bool(scaler != nullptr),
      scaler ? scaler->referenceResolution().ToString() : null, scaler ? scaler->matchWidthOrHeight() : -1.0f,
      Bool(windows != nullptr), Bool(panelGo && panelGo->activeSelf()), Bool(panelGo && panelGo->activeInHierarchy()),
      panel ? Scale(panel->localScale()) : null, panel ? Scale(panel->lossyScale()) : null,
      rect ? fmt::format("({0:.6f},{1:.6f})", rect->rect().width, rect->rect().height) : null, corners,
      Bool(raw != nullptr), Bool(raw && raw->enabled()), Bool(raw && raw->raycastTarget()), raw ? raw->depth() : -999,
      texture ? texture->name() : null, texture ? fmt::format("{}x{}", texture->width(), texture->height()) : null,
      texture2d ? std::string(texture2d->formatName()) : (texture ? "<not Texture2D>" : null),
      raw ? raw->color().ToString() : null, material ? material->name() : null, shader ? shader->name() : null,
      Bool(renderer && renderer->cullTransparentMesh()), Bool(rawRenderer && rawRenderer->cull()),
      Bool(camera != nullptr), Bool(camera && camera->enabled()), Bool(cameraGo && cameraGo->activeInHierarchy()),
      camera ? std::string(CameraClearFlagsName(camera->clearFlags)) : null,
      camera ? camera->backgroundColor.ToString() : null, camera ? fmt::format("{}", camera->depth) : "-999",
      camera ? camera->cullingMask : -1, camera && camera->targetTexture() ? camera->targetTexture()->name() : null);
  Log::Info(line);
}

}  // namespace LuaFramework
