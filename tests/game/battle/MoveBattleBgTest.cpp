// The battle background: endless strips, picture swaps and the draw order of
// backdrop, bottom strip and the older fixed scroller.

#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "game/battle/AnimalPathMove.h"
#include "game/battle/MoveBattleBg.h"
#include "game/battle/Movebackground.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace {

// Tests the scrolling battle background on a small scene: four ground tiles under the background
// object, a backdrop beside it, and pictures that stand apart and lend their sprites. Tests place
// the tiles, start the motion or change the pictures, then step the engine with fixed time steps
// and compare positions, sprites and draw order. The last two tests cover the older scroller and
// the animal flip, each with an engine of its own.
class MoveBattleBgTest : public ::testing::Test {
 protected:
  MoveBattleBgTest() {
    root = GameObject::Create("battle");
    bgObject = GameObject::Create("bg", root->transform());
    bg = bgObject->AddComponent<MoveBattleBg>();
    // The order matters to the tests: tiles[0] and tiles[1] form the bottom strip, tiles[2] and
    // tiles[3] the top strip.
    for (const char* name : {"ground01", "ground02", "ground03", "ground04"})
      tiles.push_back(GameObject::Create(name, bgObject->transform())->AddComponent<SpriteRenderer>());
    vxbg = GameObject::Create("vxbg", root->transform())->AddComponent<SpriteRenderer>();
    vxbg->set_sortingLayerName("Background");
    // The base for the draw order: the bottom strip is expected two above it, at 12.
    vxbg->set_sortingOrder(10);
    top = Picture("top01");
    bottom = Picture("bottom01");
  }
  // The renderer gets raw pointers, so the fixture keeps the texture and the sprite alive. Growth
  // of the vectors moves the owning pointers but not the objects they own.
  SpriteRenderer* Picture(const char* name) {
    textures.push_back(std::make_unique<Texture2D>(4, 4));
    sprites.push_back(std::make_unique<Sprite>(textures.back().get(), Rect(0, 0, 4, 4)));
    auto* r = GameObject::Create(name)->AddComponent<SpriteRenderer>();
    r->set_sprite(sprites.back().get());
    return r;
  }
  float X(int tile) { return tiles[tile]->transform()->localPosition().x; }

  testing_support::TestEngine engine;
  GameObject* root;
  GameObject* bgObject;
  MoveBattleBg* bg;
  std::vector<SpriteRenderer*> tiles;
  SpriteRenderer* vxbg;
  std::vector<std::unique_ptr<Texture2D>> textures;
  // Declared after the textures and so destroyed before them, because each sprite points to its
  // texture.
  std::vector<std::unique_ptr<Sprite>> sprites;
  SpriteRenderer* top;
  SpriteRenderer* bottom;
};

TEST_F(MoveBattleBgTest, ATileAtOrBelowMinusTheDistanceJumpsByTwiceIt) {
  // Every tile scrolls and wraps at its own strip's distance: bottom 10, top 100.
  struct Case {
    float start, afterOne, afterTwo;
  } cases[] = {
      {-9.9f, -9.95f, 10.0f},     // ground01: -10 is at the bound: +20
      {-9.92f, -9.97f, 9.98f},    // ground02: the same bound as its strip partner
      {-9.9f, -9.95f, -10.0f},    // ground03: far above the top strip's bound
      {-99.9f, -99.95f, 100.0f},  // ground04: wraps at -100 by +200
  };
  for (int i = 0; i < 4; ++i) tiles[i]->transform()->set_localPosition({cases[i].start, 0, 0});
  // The first distance belongs to the bottom strip and the second to the top one. At speed 5 a
  // step of 0.01 s moves a tile by 0.05.
  bg->StartMove(10, 100, 5);
  engine.Step(1, 0.01);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(X(i), cases[i].afterOne, 1e-4) << tiles[i]->gameObject()->name();
  // ground01 goes from -9.95 to -10 and wraps to 10; ground02 goes from -9.97 to -10.02 and wraps
  // to 9.98. The jump adds twice the distance instead of setting a fixed place, so the overshoot
  // of 0.02 is kept and the gap between tiles does not drift.
  engine.Step(1, 0.01);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(X(i), cases[i].afterTwo, 1e-4) << tiles[i]->gameObject()->name();
  bg->EndMove();
  // Three steps of 0.1 s would shift a moving tile by 1.5, far beyond the tolerance.
  engine.Step(3, 0.1);
  EXPECT_NEAR(X(0), 10.0f, 1e-4) << "tiles stay where they are";
}

TEST_F(MoveBattleBgTest, AMissingArgumentOrRendererIsReportedInOrderAndChangesNothing) {
  // Has a transform but no sprite renderer, which separates a missing renderer from a missing
  // argument.
  auto* bare = GameObject::Create("top02")->transform();
  struct Case {
    Transform* top;
    Transform* bottom;
    const char* message;
  };
  // The rows follow the order of the checks. In the third both pictures lack a renderer, and only
  // the top one is named.
  const Case cases[] = {
      {nullptr, nullptr, "topBgTr is null"},
      {top->transform(), nullptr, "bottomBgTr is null"},
      {bare, bare, "topSprite is null"},
      {top->transform(), bare, "bottomSprite is null"},
  };
  for (const Case& c : cases) {
    engine.log().Clear();
    bg->ChangeMoveBg(c.top, c.bottom);
    EXPECT_EQ(engine.log().Texts(LogLevel::Error), std::vector<std::string>{c.message});
  }
  // The name must stay unset after a refused change, or a later valid call could be taken for a
  // repeat of the same pair.
  EXPECT_FALSE(bg->currentTopBgName);
  EXPECT_EQ(tiles[2]->sprite(), nullptr);
}

TEST_F(MoveBattleBgTest, ChangingPicturesSwapsStripsBackdropAndOrdersBackdropBelowTheBottomStrip) {
  // Set to a value the change would not produce, so an untouched order can be recognised; likewise
  // the backdrop is disabled to see it enabled again.
  tiles[2]->set_sortingOrder(40);
  vxbg->set_enabled(false);
  bg->ChangeMoveBg(top->transform(), bottom->transform());
  EXPECT_EQ(tiles[2]->sprite(), top->sprite());
  EXPECT_EQ(tiles[3]->sprite(), top->sprite());
  EXPECT_EQ(tiles[0]->sprite(), bottom->sprite());
  EXPECT_EQ(vxbg->sprite(), top->sprite());
  EXPECT_TRUE(vxbg->enabled());
  EXPECT_EQ(vxbg->material()->mainTexture(), top->sprite()->texture());
  for (int i : {0, 1}) {
    // The backdrop's order of 10 plus 2, which leaves 11 free between the two.
    EXPECT_EQ(tiles[i]->sortingOrder(), 12);
    EXPECT_EQ(tiles[i]->sortingLayerName(), "Background");
  }
  EXPECT_EQ(tiles[2]->sortingOrder(), 40) << "the top strip keeps its order";
  EXPECT_EQ(bg->currentTopBgName, "top01");
}

TEST_F(MoveBattleBgTest, TheSamePairTwiceSwapsNothingTheSecondTime) {
  auto videoApplied = [&] {
    int n = 0;
    for (const std::string& line : engine.log().Texts(LogLevel::Info))
      n += line.starts_with("[VIDEO_DIAG] BattleScene ApplySceneVideo topName:top01 ");
    return n;
  };
  bg->ChangeMoveBg(top->transform(), bottom->transform());
  // Clearing the sprites marks the scene: had the second call swapped anything, a sprite would be
  // back.
  for (SpriteRenderer* r : tiles) r->set_sprite(nullptr);
  vxbg->set_sprite(nullptr);
  engine.log().Clear();
  bg->ChangeMoveBg(top->transform(), bottom->transform());
  for (SpriteRenderer* r : tiles) EXPECT_EQ(r->sprite(), nullptr) << r->gameObject()->name();
  EXPECT_EQ(vxbg->sprite(), nullptr);
  // The log was cleared after the first call, so this one line belongs to the repeat. The check
  // for an equal pair therefore skips the pictures but not the video.
  EXPECT_EQ(videoApplied(), 1) << "the scene video is applied again";

  // Only the whole pair counts as the same: a new bottom under the same top swaps.
  SpriteRenderer* bottom2 = Picture("bottom02");
  bg->ChangeMoveBg(top->transform(), bottom2->transform());
  EXPECT_EQ(tiles[1]->sprite(), bottom2->sprite());
  // This sprite was cleared above, so finding the top picture again shows that a changed bottom
  // applies the whole pair, the unchanged top included.
  EXPECT_EQ(tiles[3]->sprite(), top->sprite());
  EXPECT_EQ(bg->currentBottomBgName, "bottom02");
}

TEST_F(MoveBattleBgTest, WithoutABackdropTheStripsChangeButNoOrderIsApplied) {
  // Removed at once rather than at the end of the frame, so the lookup of the backdrop in the next
  // call already fails.
  Object::DestroyImmediate(vxbg->gameObject());
  tiles[0]->set_sortingOrder(3);
  bg->ChangeMoveBg(top->transform(), bottom->transform());
  EXPECT_EQ(tiles[0]->sprite(), bottom->sprite());
  EXPECT_EQ(tiles[0]->sortingOrder(), 3);
}

TEST(MovebackgroundTest, StartResetsTheTilesAndATileJumpsOnlyWhenStrictlyBelowMinus1000) {
  testing_support::TestEngine engine;
  auto* host = GameObject::Create("bg");
  for (const char* name : {"shang_01", "shang_02", "xia_01", "xia_02"}) GameObject::Create(name, host->transform());
  auto* mover = host->AddComponent<Movebackground>();
  // One step lets the component run its start before it is given a width and set in motion.
  engine.Step();
  mover->width = 1000;
  mover->StartMove(4608, 10);  // 1152 a step of 0.25 s
  // The second tile stands one width to the right of the first: 152 + 1000 = 1152.
  EXPECT_EQ(mover->shang_02->localPosition(), Vector3(1152, -10, 0));
  EXPECT_EQ(mover->xia_01->localPosition(), Vector3(152, -237, 0));
  engine.Step(1, 0.25);
  // The first tile starts at 152 and moves 1152 to the left, landing exactly on the bound.
  EXPECT_FLOAT_EQ(mover->shang_01->localPosition().x, -1000) << "exactly -1000 does not jump";
  engine.Step(1, 0.25);
  // From -1000 the next step reaches -2152, which is below the bound, so twice the width is added
  // and -152 remains.
  EXPECT_FLOAT_EQ(mover->shang_01->localPosition().x, -2152 + 2000);
  // The lower pair moves at the second speed: 10 a second over two steps of 0.25 s takes 5 from
  // 152.
  EXPECT_FLOAT_EQ(mover->xia_01->localPosition().x, 147);
  EXPECT_FLOAT_EQ(mover->xia_01->localPosition().y, -237);
  mover->StopMove();
  engine.Step(1, 0.25);
  EXPECT_FLOAT_EQ(mover->xia_01->localPosition().x, 147);
}

TEST(AnimalPathMoveTest, FlipTwiceRestoresTheScale) {
  testing_support::TestEngine engine;
  auto* animal = GameObject::Create("animal")->AddComponent<AnimalPathMove>();
  animal->transform()->set_localScale({2, 3, 4});
  // Only x changes its sign, so the size and the other axes survive any number of flips.
  animal->FlipX();
  EXPECT_EQ(animal->transform()->localScale(), Vector3(-2, 3, 4));
  animal->FlipX();
  EXPECT_EQ(animal->transform()->localScale(), Vector3(2, 3, 4));
}

}  // namespace
