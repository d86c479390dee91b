/*
 * Plays tween sequences over fixed frames of 0.1 s and checks where they leave one moving object.
 * Tweens are made first and then placed in a sequence, which drives them from its own clock; the
 * tests step the engine and read the transform back. Within a test, later tweens start from
 * wherever the earlier ones left the object, so the expected numbers build on each other.
 */
#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSequence.h"
#include "engine/tween/Tweens.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using testing_support::TestEngine;

namespace {

class TweenSequenceTest : public ::testing::Test {
 protected:
  TweenSequenceTest() : tr(GameObject::Create("Mover")->transform()) {}
  // Frames of 0.1 s.
  void Step(int frames = 1) { engine.Step(frames, 0.1); }
  float X() const { return tr->localPosition().x; }
  float Y() const { return tr->localPosition().y; }

  TestEngine engine;
  // Must stay below the engine: the constructor creates the object for it, and members are
  // initialised in this order.
  Transform* tr;
};

TEST_F(TweenSequenceTest, AppendedTweensRunInTurnJoinedOnesBesideAndCallbacksAtTheirPlace) {
  std::string log;
  auto seq = TweenSequence::Create();
  seq.Append(Tweens::MoveLocal(tr, {10, 0, 0}, 1).Curve(Ease::Linear))
      .AppendCallback([&] { log += "mid "; })
      .AppendInterval(0.5f)
      .Append(Tweens::Vector([this] { return Vector3(0, Y(), 0); },
                             [this](Vector3 v) {
                               // Keeps the current x and writes only y, so the x of 10 reached by
                               // the first move survives although the getter reports 0.
                               tr->set_localPosition({X(), v.y, 0});
                             },
                             {0, 4, 0}, 1)
                  .Curve(Ease::Linear))
      .Join(Tweens::ScaleUniform(tr, 3, 0.5f).Curve(Ease::Linear));
  seq.Then([&] { log += "done"; });
  // 1 s of movement, 0.5 s of waiting and 1 s for the vector tween. The joined scale starts with
  // the vector tween at 1.5 s and ends at 2 s, so it adds nothing.
  EXPECT_FLOAT_EQ(seq.length(), 2.5f);
  EXPECT_EQ(TweenManager::Current().activeCount(), 1) << "the placed tweens left the manager";
  Step(5);
  EXPECT_NEAR(X(), 5, 1e-4);
  EXPECT_EQ(log, "");
  // Reaches 1 s exactly, where the callback is due.
  Step(5);
  EXPECT_NEAR(X(), 10, 1e-4);
  EXPECT_EQ(log, "mid ");
  Step(5);  // the interval
  EXPECT_NEAR(Y(), 0, 1e-4);
  Step(5);
  EXPECT_NEAR(Y(), 2, 1e-4);
  EXPECT_NEAR(tr->localScale().x, 3, 1e-4) << "the joined tween ran beside the vector one";
  // Runs to 2.6 s, one frame beyond the end, so the sequence has surely finished despite rounding
  // in the summed frame times.
  Step(6);
  EXPECT_NEAR(Y(), 4, 1e-4);
  EXPECT_EQ(log, "mid done");
  EXPECT_FALSE(seq.alive());
}

TEST_F(TweenSequenceTest, KillCompletePauseAndLoopsActOnTheWhole) {
  auto seq = TweenSequence::Create();
  seq.Append(Tweens::MoveLocal(tr, {10, 0, 0}, 1).Curve(Ease::Linear)).Repeat(2);
  Step(15);
  EXPECT_NEAR(X(), 5, 1e-4) << "the second loop starts from the start value again";
  seq.Pause();
  Step(3);
  EXPECT_NEAR(X(), 5, 1e-4);
  seq.Play();
  // Finishing jumps to the end value of the last loop and ends the sequence without another frame.
  seq.Finish();
  EXPECT_NEAR(X(), 10, 1e-4);
  EXPECT_FALSE(seq.alive());

  auto killed = TweenSequence::Create();
  killed.Append(Tweens::MoveLocal(tr, {0, 0, 0}, 1).Curve(Ease::Linear));
  Step(5);
  killed.Stop();
  Step(5);
  EXPECT_NEAR(X(), 5, 1e-4) << "a killed sequence drives nothing any more";

  auto yoyo = TweenSequence::Create();
  yoyo.Append(Tweens::MoveLocal(tr, {20, 0, 0}, 1).Curve(Ease::Linear)).Repeat(2, LoopMode::Yoyo);
  Step(13);
  // The move starts at the 5 left by the stopped sequence. At 1.3 s it is 0.3 s into the way back,
  // so 0.7 of the 15 units remain: 15.5.
  EXPECT_NEAR(X(), 5 + 15 * 0.7, 1e-3) << "on the way back of a yoyo";
}

}  // namespace
