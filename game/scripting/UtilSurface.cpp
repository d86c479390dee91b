// Util's operations beside the call convention: time, hashing, formatting,
// memory and cache, restart, network status and the UI helpers.

#include "engine/assets/Assets.h"
#include "engine/assets/Hash128.h"
#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/media/BuiltinResources.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "game/data/AppDataUtil.h"
#include "game/framework/AppConst.h"
#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"
#include "game/framework/Restart.h"
#include "game/scripting/LuaManager.h"
#include "game/scripting/Util.h"
#include "game/ui/components/ContentImmediate.h"
#include "game/ui/components/UiGray.h"

#include <fmt/format.h>

#include <chrono>

namespace LuaFramework {

// Stateless static calls that forward to the engine or to other game classes. Helpers that look up
// a component test the script's pointer first and change nothing when the object or component is
// missing. Some log that miss and others stay silent, so a script that sees no effect may find no
// line in the log either.
int64_t Util::GetTime() {
  using namespace std::chrono;
  // This is the wall clock, which can be set back while running, so the difference between two
  // readings may be negative.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Util::md5(std::string_view source) { return engine::Md5Hex(source); }

std::tuple<std::string, int64_t> Util::md5file(const std::string& file) {
  std::optional<std::string> bytes = engine::fs::ReadFile(file);
  // An empty file also has length 0, but its hash is still 32 digits; only the empty hash string
  // marks a failed read.
  if (!bytes) return {std::string(), 0};
  return {engine::Md5Hex(*bytes), static_cast<int64_t>(bytes->size())};
}

// The unit is chosen before rounding: 1536 gives "1.50KB" and 1048576 gives "1.00MB", while
// 1048575 stays below the limit and prints as "1024.00KB". There is no larger unit than MB.
std::string Util::NumberString(int64_t size) {
  double kb = static_cast<double>(size) / 1024.0;
  if (kb >= 1024) return fmt::format("{:.2f}MB", kb / 1024.0);
  return fmt::format("{:.2f}KB", kb);
}

void Util::ClearMemory() {
  // HasInstance is asked first because Instance would create a facade. The script pass comes
  // before the asset unload, so references it drops no longer count as uses.
  if (AppFacade::HasInstance())
    if (auto* lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua)) lua->LuaGC();
  // The native side has no collector of its own to run.
  engine::Assets::UnloadUnusedAssets();
}

void Util::ClearCache() {
  AppDataUtil::ClearFiles(false);
  const std::string& dir = AppConst::AppDataPath();
  if (engine::fs::IsDirectory(dir)) engine::fs::RemoveAll(dir);
}

void Util::Shutdown() { RestartApplication(); }

// An empty file and an unreadable one look the same to the caller; md5file can tell them apart.
std::string Util::GetFileText(const std::string& path) { return engine::fs::ReadFile(path).value_or(std::string()); }

// NetAvailable and IsWifi compare this number with 0 and 2, so the engine's enumeration must keep
// those values.
int Util::NetStatus() { return static_cast<int>(engine::Application::internetReachability()); }

void Util::FillAmountChangeValue(engine::GameObject* go, float from, float to, float time) {
  auto* image = go ? go->GetComponent<engine::Image>() : nullptr;
  if (!image) {
    engine::Log::Info("FillAmountChangeValue failed, Image not exist");
    return;
  }
  // Fill is handed only the end value, so the start has to be written to the image first.
  image->set_fillAmount(from);
  engine::Tweens::Fill(image, to, time);
}

void Util::ClearChild(engine::Transform* tr) {
  if (!tr) return;
  // Counting down keeps the remaining indices valid whether Destroy detaches a child at once or
  // later.
  for (int i = tr->childCount() - 1; i >= 0; --i) engine::Object::Destroy(tr->GetChild(i)->gameObject());
}

void Util::StartDotweenAnimation(engine::GameObject* go) {
  if (auto* a = go ? go->GetComponent<engine::TweenAnimation>() : nullptr) a->Play();
}

void Util::PauseDotweenAnimation(engine::GameObject* go) {
  // This goes through Rewind, so do not count on the animation holding its current position.
  if (auto* a = go ? go->GetComponent<engine::TweenAnimation>() : nullptr) a->Rewind();
}

void Util::LoadShaderMaterial(engine::GameObject* go) {
  auto* image = go ? go->GetComponent<engine::Image>() : nullptr;
  if (!image) return;
  // The material replaced here is not remembered, so a caller wanting it back must keep it.
  image->set_material(engine::BuiltinResources::Load<engine::Material>("Shaders/Gray"));
}

void Util::ButtonOnOff(engine::GameObject* go, bool flag) {
  if (auto* b = go ? go->GetComponent<engine::Button>() : nullptr) b->set_interactable(flag);
}

void Util::ImageOnOff(engine::GameObject* go, bool flag) {
  if (auto* i = go ? go->GetComponent<engine::Image>() : nullptr) i->set_enabled(flag);
}

void Util::SetSpineOrder(engine::GameObject* go, int order) {
  // The renderer is sought on the child "m", never on go itself.
  engine::Transform* m = go ? go->transform()->Find("m") : nullptr;
  if (auto* r = m ? m->gameObject()->GetComponent<engine::Renderer>() : nullptr) r->set_sortingOrder(order);
}

void Util::SetTextColor(engine::Transform* tr, engine::Color color) {
  if (!tr) {
    engine::Log::Error("invalid argument : tr");
    return;
  }
  // A missing Text is ignored silently here, whereas SetTextAlignment logs it.
  if (auto* text = tr->gameObject()->GetComponent<engine::Text>()) text->set_color(color);
}

void Util::SetTextAlignment(engine::Transform* tr, int alignment) {
  auto* text = tr ? tr->gameObject()->GetComponent<engine::Text>() : nullptr;
  if (!text) {
    engine::Log::Error("invalid argument, tr ");
    return;
  }
  // The cast is unchecked: alignment must be a value of TextAnchor.
  text->set_alignment(static_cast<engine::TextAnchor>(alignment));
}

void Util::SetLayoutElementPreferredHeight(engine::GameObject* go, float height) {
  if (!go) {
    engine::Log::Error("go is null");
    return;
  }
  auto* le = go->GetComponent<engine::LayoutElement>();
  if (!le) {
    engine::Log::Error("le is null");
    return;
  }
  le->set_preferredHeight(height);
}

void Util::GrayAndCancelClick(engine::GameObject* go, bool isGray, bool canClick, bool isRecursive) {
  UiGray::GrayAndCancelClick(go, isGray, canClick, isRecursive, true);
}

engine::Vector2 Util::GetContSizeImmediate(engine::Transform* tr) { return ::ContentImmediate::SizeOf(tr); }

engine::Vector3 Util::ConvertPosBetweenCam(engine::Transform* cam01, engine::Transform* cam02, engine::Vector3 source) {
  auto* a = cam01 ? cam01->gameObject()->GetComponent<engine::Camera>() : nullptr;
  auto* b = cam02 ? cam02->gameObject()->GetComponent<engine::Camera>() : nullptr;
  // A missing camera yields a default vector, which the caller cannot tell from a real result.
  if (!a || !b) return {};
  // The screen point is passed on whole, depth included, so the result lies where the second
  // camera shows the same screen position.
  return b->ScreenToWorldPoint(a->WorldToScreenPoint(source));
}

}  // namespace LuaFramework
