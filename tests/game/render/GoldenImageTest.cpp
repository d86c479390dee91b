// Fixed scenes drawn by the software renderer and compared with stored
// pictures (see GoldenImage.h for regenerating them).

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FramePainter.h"
#include "engine/ui/FreeTypeFont.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/mine/HexMap.h"
#include "game/tilemap/TileMap.h"
#include "game/tilemap/TileMapData.h"
#include "game/tilemap/TileMapSerializeData.h"
#include "game/tilemap/Tileset.h"
#include "tests/engine/render/GoldenImage.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>

using namespace engine;

namespace {

class GoldenImageTest : public ::testing::Test {
 protected:
  GoldenImageTest() : engine(ui_test::Screen(640, 360)) {}
  ~GoldenImageTest() override { Font::SetResolver({}); }

  void SetUp() override {
    std::string font = FreeTypeFont::FindSystemFont();
    if (font.empty() || !FreeTypeFont::InstallAsDefault(font)) GTEST_SKIP() << "no CJK font installed (tools/deps.sh)";
  }

  const FrameBuffer& Draw() {
    engine.Step();
    painter.Paint(frame);
    return frame;
  }

  template <class T>
  T* Find(const char* path) {
    GameObject* go = GameObject::Find(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->GetComponent<T>() : nullptr;
  }

  testing_support::TestEngine engine;
  FramePainter painter;
  FrameBuffer frame;
};

// The demo's boot scene, as the loading view shows it.
class LoadingViewGoldenTest : public GoldenImageTest {
 protected:
  void SetUp() override {
    GoldenImageTest::SetUp();
    if (IsSkipped()) return;
    auto file = fs::ReadFile(std::string(TEST_SOURCE_DIR) + "/demo/package/bin/scenes/Boot.json");
    ASSERT_TRUE(file);
    SceneLoader::Build(nlohmann::json::parse(*file)["objects"], nullptr, nullptr);
    auto* slider = Find<Slider>("Canvas/Windows/LoadingPanel/Slider");
    ASSERT_NE(slider, nullptr);
    // The scene as shipped: the bar moves only when the scene gives it a fill.
    EXPECT_NE(slider->fillRect(), nullptr);
    bar = slider;
    desc = Find<Text>("Canvas/Windows/LoadingPanel/Desc");
    progress = Find<Text>("Canvas/Windows/LoadingPanel/Progress");
  }
  void Show(const std::string& message, int percent) {
    desc->set_text(message);
    progress->set_text(std::to_string(percent) + "%");
    bar->set_value(percent / 100.0f);
  }
  Slider* bar = nullptr;
  Text* desc = nullptr;
  Text* progress = nullptr;
};

TEST_F(LoadingViewGoldenTest, TheLoadingViewAtZeroPercent) {
  Show("正在解压资源（不消耗流量）", 0);
  EXPECT_TRUE(golden::MatchesGolden(Draw(), "loading-0"));
}

TEST_F(LoadingViewGoldenTest, TheLoadingViewAtFiftyPercent) {
  Show("正在更新资源 12/24", 50);
  EXPECT_TRUE(golden::MatchesGolden(Draw(), "loading-50"));
}

TEST_F(LoadingViewGoldenTest, TheLoadingViewsErrorDialog) {
  // A long reason wraps inside the view instead of running off its sides.
  Show("服务器检查失败:Failed to connect to 127.0.0.1 port 8080 after 0 ms: Could not connect to server", 50);
  // Hidden objects are found through their parent.
  Transform* panel = GameObject::Find("Canvas/Windows/LoadingPanel")->transform();
  panel->Find("Error")->gameObject()->SetActive(true);
  panel->Find("Tip")->gameObject()->SetActive(true);
  Find<Text>("Canvas/Windows/LoadingPanel/Tip/Des")->set_text("是否清空缓存？");
  Find<Text>("Canvas/Windows/LoadingPanel/Tip/CancelBtn/Text")->set_text("取消");
  EXPECT_TRUE(golden::MatchesGolden(Draw(), "loading-error"));
}

// A panel of the kind the game's windows are made of: a nine-sliced frame, a
// title, a masked list of rows with radial fills and labels, a raw image.
TEST_F(GoldenImageTest, APanelWithAClippedList) {
  GameObject* canvasGo = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
  canvasGo->AddComponent<Canvas>();
  auto rect = [&](const char* name, Vector2 center, Vector2 size, Transform* parent) {
    GameObject* go =
        GameObject::Create(name, parent ? parent : canvasGo->transform(), std::make_unique<RectTransform>());
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->set_sizeDelta(size);
    rt->set_anchoredPosition(center);
    return rt;
  };
  // 16 x 16 frame: 4-pixel light border with cut corners, dark centre.
  std::vector<Color32> px(256);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      bool edge = x < 4 || y < 4 || x > 11 || y > 11;
      bool corner = (x + y < 2) || (x + 15 - y < 2) || (15 - x + y < 2) || (30 - x - y < 2);
      px[y * 16 + x] = corner ? Color32(0, 0, 0, 0) : edge ? Color32(210, 170, 90, 255) : Color32(40, 36, 52, 240);
    }
  Texture2D frameTex(16, 16, px);
  frameTex.filterMode = FilterMode::Point;
  Sprite frameSprite(&frameTex, Rect(0, 0, 16, 16), {0.5f, 0.5f}, 100, {4, 4, 4, 4});
  Texture2D dot(1, 1);
  Sprite dotSprite(&dot, Rect(0, 0, 1, 1));

  auto* panel = rect("Panel", {0, 0}, {420, 300}, nullptr)->gameObject()->AddComponent<Image>();
  panel->set_sprite(&frameSprite);
  panel->set_type(Image::Type::Sliced);
  auto* title = rect("Title", {0, 120}, {380, 40}, panel->transform())->gameObject()->AddComponent<Text>();
  title->set_text("背包 Bag");
  title->set_fontSize(26);
  title->set_alignment(TextAnchor::MiddleCenter);
  title->set_color(Color(1, 0.9f, 0.6f, 1));

  auto* view = rect("View", {-40, -20}, {300, 200}, panel->transform())->gameObject()->AddComponent<Image>();
  view->set_color(Color(0.1f, 0.1f, 0.15f, 1));
  view->gameObject()->AddComponent<Mask>();
  for (int i = 0; i < 5; ++i) {
    auto* row =
        rect("Row", {0, 80.0f - i * 52 - 10}, {300, 46}, view->transform())->gameObject()->AddComponent<Image>();
    row->set_color(i % 2 ? Color(0.22f, 0.22f, 0.3f, 1) : Color(0.28f, 0.26f, 0.36f, 1));
    auto* icon = rect("Icon", {-120, 0}, {36, 36}, row->transform())->gameObject()->AddComponent<Image>();
    icon->set_sprite(&dotSprite);
    icon->set_type(Image::Type::Filled);
    icon->set_fillMethod(Image::FillMethod::Radial360);
    icon->set_fillAmount(0.2f + 0.2f * i);
    icon->set_color(Color(0.3f + 0.15f * i, 0.8f, 0.4f, 1));
    auto* label = rect("Label", {30, 0}, {220, 40}, row->transform())->gameObject()->AddComponent<Text>();
    label->set_text("物品 " + std::to_string(i + 1) + "  x" + std::to_string(3 * i + 1));
    label->set_fontSize(20);
    label->set_alignment(TextAnchor::MiddleLeft);
  }
  // Raw image: a 4 x 4 checker stretched, half transparent.
  std::vector<Color32> checker(16);
  for (int i = 0; i < 16; ++i) checker[i] = ((i + i / 4) % 2) ? Color32(240, 80, 80, 160) : Color32(80, 80, 240, 160);
  Texture2D checkerTex(4, 4, checker);
  checkerTex.filterMode = FilterMode::Point;
  auto* raw = rect("Raw", {160, -20}, {64, 200}, panel->transform())->gameObject()->AddComponent<RawImage>();
  raw->set_texture(&checkerTex);
  EXPECT_TRUE(golden::MatchesGolden(Draw(), "panel-list"));
}

// The mine field: the hex map's chunk mesh through an orthographic camera,
// cells in every status, from a 2 x 2 atlas.
TEST_F(GoldenImageTest, TheHexMapWithStatuses) {
  // One colour per status, placed where the chunk looks for it.
  const std::pair<Mine::NodeStatus, Color32> statuses[4] = {{Mine::NodeStatus::Untapped, Color32(90, 90, 100, 255)},
                                                            {Mine::NodeStatus::Walked, Color32(200, 170, 110, 255)},
                                                            {Mine::NodeStatus::Stand, Color32(80, 200, 90, 255)},
                                                            {Mine::NodeStatus::Around, Color32(90, 150, 230, 255)}};
  Color32 quarters[4];
  for (const auto& [status, colour] : statuses) {
    Vector2 corner = Mine::TileChunk::AtlasCorner(status);
    quarters[(corner.x >= 0.5f ? 1 : 0) + (corner.y >= 0.5f ? 2 : 0)] = colour;
  }
  std::vector<Color32> px(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      int q = (x / 16) + 2 * (y / 16);
      int lx = x % 16, ly = y % 16;
      bool rim = lx == 0 || ly == 0 || lx == 15 || ly == 15;
      Color32 c = quarters[q];
      px[y * 32 + x] = rim ? Color32(c.r / 2, c.g / 2, c.b / 2, 255) : c;
    }
  Texture2D atlas(32, 32, px);
  atlas.filterMode = FilterMode::Point;
  Material material(Shader::Find("Unlit/Transparent"), "mine/status");
  material.set_mainTexture(&atlas);

  GameObject* mapGo = GameObject::Create("Map");
  auto* map = mapGo->AddComponent<Mine::HexMap>();
  map->set_material(&material);
  map->BuildMap(9, 11);
  for (Mine::HexNode& n : map->Nodes()) {
    int r = n.id / 1000, c = n.id % 1000;
    if (r + c < 6) n.MakeWalked();
  }
  if (Mine::HexNode* stand = map->FindNode(map->Nodes()[40].id)) {
    stand->MakeStand();
    for (Mine::HexNode* nb : map->GetNeighbours(*stand))
      if (nb->status == Mine::NodeStatus::Untapped) nb->MakeAround();
  }
  map->Refresh();

  // Frame the field: centre the camera on the cells' bounds.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const Mine::HexNode& n : map->Nodes()) {
    Vector3 w = map->chunk()->transform()->TransformPoint(Vector3(n.LocalPosition()));
    minX = std::min(minX, w.x), maxX = std::max(maxX, w.x), minY = std::min(minY, w.y), maxY = std::max(maxY, w.y);
  }
  GameObject* camGo = GameObject::Create("Camera");
  camGo->transform()->set_position({(minX + maxX) / 2, (minY + maxY) / 2, -10});
  auto* cam = camGo->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = std::max((maxY - minY) / 2, (maxX - minX) / 2 * 360 / 640) + 0.6f;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0.08f, 0.06f, 0.05f, 1);
  EXPECT_TRUE(golden::MatchesGolden(Draw(), "hexmap-statuses"));
}

// The world map: water, sand, grass, a wall and a fog layer over everything,
// 40 x 24 cells so the map spans two chunks of 32 x 32; fog is revealed around
// a cell next to the chunk border and caught 30 frames into its fade. Fog
// chunks have 32 x 32 cells but leave those past the map's edge clear, so the
// background frames the map on all four sides.
class TileMapGoldenTest : public GoldenImageTest {
 protected:
  using Layer = TileWorld::TileMapSerializeData::TileLayer;
  static constexpr int W = 40, H = 24;

  ~TileMapGoldenTest() override {
    if (mapObject) Object::DestroyImmediate(mapObject);
  }

  // Tiles 0..3 of the one sub-tileset (grass, sand, water, wall), each with a
  // darker rim so a misplaced or mis-mapped quad shows.
  void MakeTileset() {
    const Color32 colours[4] = {Color32(70, 150, 60, 255), Color32(220, 200, 120, 255), Color32(50, 90, 200, 255),
                                Color32(90, 80, 80, 255)};
    std::vector<Color32> px(1024 * 1024, Color32(0, 0, 0, 0));
    for (int t = 0; t < 4; ++t)
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          bool rim = x < 6 || y < 6 || x > 57 || y > 57;
          Color32 c = colours[t];
          // Texture rows run bottom up: the sub-tileset's top row is y 960..1023.
          px[static_cast<size_t>(1023 - y) * 1024 + t * 64 + x] =
              rim ? Color32(c.r * 3 / 4, c.g * 3 / 4, c.b * 3 / 4, 255) : c;
        }
    atlas = std::make_unique<Texture2D>(1024, 1024, std::move(px), "atlas");
    atlas->filterMode = FilterMode::Point;
    tileset = std::make_unique<TileWorld::Tileset>("tiles");
    tileset->TileWidth = tileset->TileHeight = 64;
    TileWorld::Tileset::AtlasSlot slot;
    auto sub = std::make_shared<TileWorld::Tileset::SubTilesetConf>();
    sub->AtlasRec = Rect(0, 512, 512, 512);
    sub->Name = "A";
    slot.SubTilesets.push_back(sub);
    tileset->AtlasSlots = std::vector<TileWorld::Tileset::AtlasSlot>{slot};
    tileset->set_AtlasTexture(atlas.get());
  }

  static std::shared_ptr<Layer> MakeLayer(const char* name, TileWorld::eLayerType type, int order,
                                          std::vector<int32_t> tiles) {
    auto l = std::make_shared<Layer>();
    l->Name = name;
    l->LayerType = type;
    l->SortingOrder = order;
    l->Tiles = std::move(tiles);
    return l;
  }

  TileWorld::TileMap& LoadWorld() {
    MakeTileset();
    std::vector<int32_t> ground, walls;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        ground.push_back(y < 6 ? 2 : y < 9 ? 1 : 0);
        walls.push_back(x == 34 && y >= 4 && y < 17 ? 3 : -1);
      }
    data = std::make_unique<TileWorld::TileMapData>("world");
    data->Data.TileMapWidth = W;
    data->Data.TileMapHeight = H;
    using enum TileWorld::eLayerType;
    *data->Data.TileData = {
        MakeLayer("ground", Ground, 0, std::move(ground)), MakeLayer("walls", Ground, 1, std::move(walls)),
        MakeLayer("objects", Objects, 2, {-W * H, -1}), MakeLayer("fog", FogOfWar, 3, {-W * H, -1})};
    mapObject = GameObject::Create("World");
    auto* map = mapObject->AddComponent<TileWorld::TileMap>();
    map->set_Dynamic(false);
    map->set_Tileset(tileset.get());
    map->set_MapData(data.get());
    EXPECT_TRUE(map->LoadMap());
    return *map;
  }

  std::unique_ptr<Texture2D> atlas;
  std::unique_ptr<TileWorld::Tileset> tileset;
  std::unique_ptr<TileWorld::TileMapData> data;
  GameObject* mapObject = nullptr;
};

TEST_F(TileMapGoldenTest, TheWorldMapWithFogPartlyRevealed) {
  TileWorld::TileMap& map = LoadWorld();
  engine.Step();  // the tick after the load starts the fog routine
  const float cell = tileset->TileWorldWidth();
  map.RemoveFogOfWarWithFade({cell * 31.5f, -cell * 8.5f, 0}, 4);
  engine.Step(29);  // Draw() steps the 30th frame

  GameObject* camGo = GameObject::Create("Camera");
  camGo->transform()->set_position({cell * W / 2, -cell * H / 2, -10});
  auto* cam = camGo->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = cell * H / 2 + 0.3f;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0.3f, 0.1f, 0.3f, 1);
  const FrameBuffer& drawn = Draw();

  // Caught mid-fade: the revealed cell is neither fogged nor clear yet.
  const uint8_t centre = static_cast<uint8_t>(map.GetAutoTile(31, 8, 3).Id & 0xFF);
  EXPECT_GT(centre, 0);
  EXPECT_LT(centre, 254);
  EXPECT_TRUE(golden::MatchesGolden(drawn, "tilemap-fog"));
}

}  // namespace
