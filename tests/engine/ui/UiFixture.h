#pragma once
// A test engine with an overlay canvas covering a 1280 x 720 screen and an
// event system, plus helpers to build UI objects under it.

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ui_test {

inline engine::DeviceSettings Screen(int w, int h) {
  engine::DeviceSettings d;
  d.screenWidth = w;
  d.screenHeight = h;
  return d;
}

class UiFixture : public ::testing::Test {
 protected:
  explicit UiFixture(engine::DeviceSettings device = Screen(1280, 720)) : engine(std::move(device)) {
    using namespace engine;
    canvasGo = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
    canvas = canvasGo->AddComponent<Canvas>();
    GameObject* es = GameObject::Create("EventSystem");
    events = es->AddComponent<EventSystem>();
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
  engine::Vector2 ScreenOf(engine::Vector2 canvasLocal) const { return {640 + canvasLocal.x, 360 + canvasLocal.y}; }

  void Tap(engine::Vector2 p) {
    engine::UiInput::PointerDown(p);
    engine::UiInput::PointerUp(p);
    engine.Step();
  }

  testing_support::TestEngine engine;
  engine::GameObject* canvasGo;
  engine::Canvas* canvas;
  engine::EventSystem* events;
};

}  // namespace ui_test
