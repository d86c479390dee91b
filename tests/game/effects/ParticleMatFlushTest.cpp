// ParticleMatFlush on a real list: a list with a MyMask whose cells carry a
// particle effect, filled by ScrCtrl from a scene file and scrolled frame by
// frame.

#include "game/effects/ParticleMatFlush.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/scroll/ScrollList.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/widgets/ScrCtrl.h"
#include "tests/game/scripting/ScriptingFixture.h"

#include <string>
#include <vector>

using engine::GameObject;
using engine::ParticleSystemRenderer;
using engine::ScrollList;

namespace {

// A masked list 100 x 300 of 50-high items (6 in view) whose template carries
// a particle effect; "Bare" is a list with the component but no mask.
constexpr const char* kScene = R"([
  {"name": "Canvas", "transform": {"type": "RectTransform", "sizeDelta": [800, 600]},
   "components": [{"type": "Canvas"}], "children": [
    {"name": "List", "transform": {"type": "RectTransform", "sizeDelta": [100, 300], "anchoredPosition": [50, 20]},
     "components": [{"type": "ScrollList"}, {"type": "Image"}, {"type": "MyMask"}, {"type": "ParticleMatFlush"}],
     "children": [{"name": "Ctrl", "transform": {"type": "RectTransform"}, "components": [{"type": "ScrCtrl"}]}]},
    {"name": "Bare", "transform": {"type": "RectTransform", "sizeDelta": [100, 300]},
     "components": [{"type": "ScrollList"}, {"type": "ParticleMatFlush"}],
     "children": [{"name": "Ctrl", "transform": {"type": "RectTransform"}, "components": [{"type": "ScrCtrl"}]}]},
    {"name": "Item", "transform": {"type": "RectTransform", "sizeDelta": [100, 50], "anchoredPosition": [300, 0]},
     "components": [{"type": "CellView", "cellIdentifier": "item"}],
     "children": [{"name": "Fx", "transform": {"type": "Transform"},
                   "components": [{"type": "ParticleSystem", "playOnAwake": false},
                                  {"type": "ParticleSystemRenderer"}]}]}]}
])";

class ParticleMatFlushTest : public testing_support::ScriptingFixture {
 protected:
  void SetUp() override {
    engine::SceneLoader::Build(nlohmann::json::parse(kScene), nullptr, nullptr);
    listGo = GameObject::Find("Canvas/List");
    list = listGo->GetComponent<ScrollList>();
    flush = listGo->GetComponent<ParticleMatFlush>();
    ASSERT_NE(flush, nullptr);
    engine.Step();
  }
  void Start(const std::string& listName, int count) {
    GameObject::Find("Canvas/" + listName + "/Ctrl")
        ->GetComponent<ScrCtrl>()
        ->StartScrollView(GameObject::Find("Canvas/Item"), nullptr, count);
  }
  void ScrollBy(ScrollList* l, float d) {
    auto p = l->container()->anchoredPosition();
    l->container()->set_anchoredPosition({p.x, p.y + d});
    engine.Step();
  }
  static ParticleSystemRenderer* Fx(engine::ScrollCell* cell) {
    return cell->gameObject()->GetComponentInChildren<ParticleSystemRenderer>();
  }
  // The 1-based items of the active cells whose effect holds the mask's
  // rectangle, and checks that the values are the mask's corners.
  std::string Masked(ScrollList* l) {
    auto corners = static_cast<engine::RectTransform*>(listGo->transform())->GetWorldCorners();
    std::string out;
    for (const auto& cell : l->activeCells()) {
      const engine::MaterialPropertyBlock& b = Fx(cell.get())->propertyBlock();
      if (!b.HasFloat("_MinX")) continue;
      EXPECT_FLOAT_EQ(b.GetFloat("_MinX"), corners[0].x);
      EXPECT_FLOAT_EQ(b.GetFloat("_MinY"), corners[0].y);
      EXPECT_FLOAT_EQ(b.GetFloat("_MaxX"), corners[2].x);
      EXPECT_FLOAT_EQ(b.GetFloat("_MaxY"), corners[2].y);
      out += (out.empty() ? "" : ",") + std::to_string(cell->dataIndex + 1);
    }
    return out;
  }
  // Forgets what every effect of the list's cells was given.
  void ClearEffects(ScrollList* l) {
    for (const auto& cell : l->activeCells()) Fx(cell.get())->SetPropertyBlock({});
  }

  GameObject* listGo = nullptr;
  ScrollList* list = nullptr;
  ParticleMatFlush* flush = nullptr;
};

TEST_F(ParticleMatFlushTest, EveryCellComingIntoViewGetsTheMaskRectangleAndOnlyThose) {
  Start("List", 20);
  EXPECT_EQ(Masked(list), "1,2,3,4,5,6");
  // The template outside the list is no cell of it.
  EXPECT_TRUE(GameObject::Find("Canvas/Item/Fx")->GetComponent<ParticleSystemRenderer>()->propertyBlock().isEmpty());

  // Items 1 and 2 leave and their cells come back as 7 and 8: only those are
  // flushed again, the cells that stayed in view are not touched.
  ClearEffects(list);
  ScrollBy(list, 100);
  EXPECT_EQ(list->activeCells().front()->dataIndex, 2);
  EXPECT_EQ(Masked(list), "7,8");
  EXPECT_EQ(list->activeCellCount() + list->pooledCellCount(), 6);
}

TEST_F(ParticleMatFlushTest, ADisabledFlushListensToNothingAndEnablingAgainSubscribesOnce) {
  Start("List", 20);
  flush->set_enabled(false);
  EXPECT_EQ(list->cellViewVisibilityChanged.listenerCount(), 0);
  ClearEffects(list);
  ScrollBy(list, 100);
  EXPECT_EQ(Masked(list), "");

  for (int i = 0; i < 3; ++i) {
    flush->set_enabled(false);
    flush->set_enabled(true);
  }
  EXPECT_EQ(list->cellViewVisibilityChanged.listenerCount(), 1);
  ScrollBy(list, 100);
  EXPECT_EQ(Masked(list), "9,10");
}

TEST_F(ParticleMatFlushTest, WithoutAMaskTheCellsAreLeftAlone) {
  auto* bare = GameObject::Find("Canvas/Bare")->GetComponent<ScrollList>();
  Start("Bare", 20);
  ScrollBy(bare, 100);
  ASSERT_EQ(bare->activeCellCount(), 6);
  for (const auto& cell : bare->activeCells()) EXPECT_TRUE(Fx(cell.get())->propertyBlock().isEmpty());
}

}  // namespace
