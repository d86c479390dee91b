#pragma once
// The script host of the scripting tests plus an overlay canvas covering the
// 1280 x 720 screen and an event system, with helpers for UI objects and for
// reading the meshes the graphics built.

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInput.h"
#include "tests/game/scripting/ScriptingFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace widgets_test {

// A package folder (not an archive), so tests can write built-in resources.
inline engine::DeviceSettings Screen1280() {
  engine::DeviceSettings d;
  d.platform = engine::RuntimePlatform::Linux;
  d.screenWidth = 1280;
  d.screenHeight = 720;
  return d;
}

class WidgetFixture : public testing_support::ScriptingFixture {
 protected:
  WidgetFixture() : ScriptingFixture(Screen1280()) {
    using namespace engine;
    canvasGo = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
    canvas = canvasGo->AddComponent<Canvas>();
    events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  }

  // A UI object under parent (the canvas by default) placed by its centre.
  engine::RectTransform* UiRect(const std::string& name, engine::Vector2 center, engine::Vector2 size,
                                engine::Transform* parent = nullptr) {
    using namespace engine;
    GameObject* go =
        GameObject::Create(name, parent ? parent : canvasGo->transform(), std::make_unique<RectTransform>());
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->set_sizeDelta(size);
    rt->set_anchoredPosition(center);
    return rt;
  }
  // Screen point of a canvas-local point (the canvas is centred on the screen).
  static engine::Vector2 ScreenOf(engine::Vector2 local) { return {640 + local.x, 360 + local.y}; }

  static const engine::Mesh& MeshOf(engine::Graphic* g) { return g->canvasMesh()->mesh(); }
  // Sum of the triangles' areas (absolute).
  static double Area(const engine::Mesh& m) {
    double sum = 0;
    const auto& v = m.vertices();
    const auto& t = m.triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) sum += std::fabs(Cross(v[t[i]], v[t[i + 1]], v[t[i + 2]])) / 2;
    return sum;
  }
  // How many triangles contain the point.
  static int Cover(const engine::Mesh& m, engine::Vector2 p) {
    int n = 0;
    const auto& v = m.vertices();
    const auto& t = m.triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      engine::Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
      engine::Vector3 q{p.x, p.y, 0};
      double d1 = Cross(a, b, q), d2 = Cross(b, c, q), d3 = Cross(c, a, q);
      bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
      if (!(neg && pos) && std::fabs(Cross(a, b, c)) > 0) ++n;
    }
    return n;
  }
  static double Cross(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
  }

  engine::GameObject* canvasGo;
  engine::Canvas* canvas;
  engine::EventSystem* events;
};

}  // namespace widgets_test
