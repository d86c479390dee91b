// Cube hex arithmetic, rounding and lines against known coordinates, and the
// round trip cell -> centre -> cell over many random cells and points.

#include "game/mine/FractionalHex.h"
#include "game/mine/Hex.h"
#include "game/mine/HexDir.h"
#include "game/mine/HexNode.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

using Mine::FractionalHex;
using Mine::Hex;
using Mine::HexNode;

namespace {

// Continuous cube coordinate of a point in map-local units: the inverse of
// the cell centre formula.
FractionalHex AtPoint(double x, double y) {
  double r = -y / 0.48;
  double q = x / 0.38 - r / 2;
  return {q, r, -q - r};
}

TEST(HexTest, IdsFollowQPlusThousandR) {
  struct Case {
    Hex hex;
    int32_t id;
  } cases[] = {{Hex(0, 0), 0}, {Hex(120, 0), 120}, {Hex(0, 1), 1000}, {Hex(-1, 2), 1999}, {Hex(-47, 94), 93953}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.hex.ID(), c.id);
    EXPECT_EQ(c.hex.q + c.hex.r + c.hex.s, 0);
  }
}

TEST(HexTest, ArithmeticLengthAndDistance) {
  EXPECT_EQ(Hex::Add(Hex(1, -3, 2), Hex(2, 1, -3)), Hex(3, -2, -1));
  EXPECT_EQ(Hex::Subtract(Hex(1, -3, 2), Hex(2, 1, -3)), Hex(-1, -4, 5));
  EXPECT_EQ(Hex::Scale(Hex(1, -3, 2), 3), Hex(3, -9, 6));
  struct Case {
    Hex a, b;
    int32_t distance;
  } cases[] = {
      {Hex(3, -5, 2), Hex(0, 0, 0), 5}, {Hex(0, 0), Hex(-1, 2), 2},  // ids 0 and 1999
      {Hex(0, 0), Hex(120, 0), 120},    {Hex(0, 0), Hex(-47, 94), 94}, {Hex(5, 5), Hex(5, 5), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a.ID());
    EXPECT_EQ(Hex::Distance(c.a, c.b), c.distance);
    EXPECT_EQ(Hex::Distance(c.b, c.a), c.distance);
  }
  EXPECT_EQ(Hex::Length(Hex(3, -5, 2)), 5);
}

TEST(HexTest, NeighboursComeInTheTableOrderAndMoveTheCentreByTheKnownOffsets) {
  const Hex origin(4, 6);
  const std::vector<Hex> expected = {Hex(5, 6), Hex(5, 5), Hex(4, 5), Hex(3, 6), Hex(3, 7), Hex(4, 7)};
  const std::vector<std::pair<float, float>> offsets = {{0.38f, 0},  {0.19f, 0.48f},   {-0.19f, 0.48f},
                                                        {-0.38f, 0}, {-0.19f, -0.48f}, {0.19f, -0.48f}};
  const HexNode centre(origin.q, origin.r);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    Hex n = Hex::Neighbor(origin, i);
    EXPECT_EQ(n, expected[i]);
    EXPECT_EQ(Hex::Distance(origin, n), 1);
    // Direction value d = i + 1 moves the centre by the offset of d.
    HexNode moved(n.q, n.r);
    EXPECT_NEAR(moved.position.x - centre.position.x, offsets[i].first, 1e-5);
    EXPECT_NEAR(moved.position.y - centre.position.y, offsets[i].second, 1e-5);
    Hex d = Hex::DiagonalNeighbor(origin, i);
    EXPECT_EQ(Hex::Distance(origin, d), 2);
    EXPECT_EQ(d, Hex::Add(origin, Hex::diagonals[i]));
  }
  EXPECT_EQ(static_cast<int>(Mine::HexDir::NW) - 1, 5);
  for (int bad : {-1, 6, 7}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Hex::Direction(bad), std::out_of_range);
    EXPECT_THROW(Hex::DiagonalNeighbor(origin, bad), std::out_of_range);
  }
}

TEST(HexTest, RoundingPicksTheCellAndRecomputesTheComponentWithTheLargestError) {
  struct Case {
    FractionalHex in;
    Hex out;
  } cases[] = {
      {{0.5, 0.5, -1.0}, Hex(0, 1, -1)},             // halves to even, dq == dr > ds: r recomputed
      {{0.2, 0.3, -0.5}, Hex(0, 0, 0)},              // s has the largest error
      {{1.3, -0.6, -0.7}, Hex(1, 0, -1)},            // r has the largest error
      {{1.48, -0.9, -0.58}, Hex(2, -1, -1)},         // q has the largest error
      {{1.375, -0.625, -0.75}, Hex(1, 0, -1)},       // q and r tie above s: r recomputed
      {{1.375, -0.75, -0.625}, Hex(1, -1, 0)},       // q and s tie above r: s recomputed
      {{1.5, -1.5, 0}, Hex(2, -2, 0)},               // on the edge of (1, -1) and (2, -2): halves to even
      {{-0.5, 0.25, 0.25}, Hex(0, 0, 0)},            // on the edge of (0, 0) and (-1, 0)
      {{1.0 / 3, 1.0 / 3, -2.0 / 3}, Hex(0, 0, 0)},  // corners shared by three cells
      {{2.0 / 3, -1.0 / 3, -1.0 / 3}, Hex(0, 0, 0)},
      {{-1.0 / 3, 2.0 / 3, -1.0 / 3}, Hex(0, 0, 0)},
      {{-3.0, 2.0, 1.0}, Hex(-3, 2, 1)},  // a centre stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.q << "," << c.in.r << "," << c.in.s);
    Hex h = FractionalHex::HexRound(c.in);
    EXPECT_EQ(h, c.out);
    EXPECT_EQ(h.q + h.r + h.s, 0);
  }
}

TEST(HexTest, CheckedRoundingRefusesWhatNo32BitCellHolds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (FractionalHex h : {FractionalHex(nan, 0, 0), FractionalHex(inf, -inf, 0), FractionalHex(1e12, -1e12, 0),
                          FractionalHex(0, 3e6, -3e6)}) {  // the last one's id would not fit 32 bits
    SCOPED_TRACE(h.q);
    EXPECT_FALSE(FractionalHex::TryHexRound(h));
  }
  EXPECT_EQ(FractionalHex::TryHexRound({0.5, 0.5, -1.0}), Hex(0, 1, -1));
}

TEST(HexTest, LinesHoldDistancePlusOneAdjacentCells) {
  EXPECT_EQ(FractionalHex::HexLinedraw(Hex(2, 3), Hex(2, 3)), std::vector<Hex>{Hex(2, 3)});
  EXPECT_EQ(FractionalHex::HexLinedraw(Hex(0, 0), Hex(3, 0)),
            (std::vector<Hex>{Hex(0, 0), Hex(1, 0), Hex(2, 0), Hex(3, 0)}));
  // Along an edge between two rows of cells, the nudge decides every step the same way.
  EXPECT_EQ(FractionalHex::HexLinedraw(Hex(0, 0), Hex(2, -4)),
            (std::vector<Hex>{Hex(0, 0), Hex(1, -1), Hex(1, -2), Hex(2, -3), Hex(2, -4)}));
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-30, 30);
  for (int i = 0; i < 200; ++i) {
    Hex a(coord(rng), coord(rng)), b(coord(rng), coord(rng));
    auto line = FractionalHex::HexLinedraw(a, b);
    ASSERT_EQ(line.size(), static_cast<size_t>(Hex::Distance(a, b)) + 1);
    EXPECT_EQ(line.front(), a);
    EXPECT_EQ(line.back(), b);
    for (size_t k = 1; k < line.size(); ++k) ASSERT_EQ(Hex::Distance(line[k - 1], line[k]), 1);
  }
}

TEST(HexTest, CellCentresOfTheKnownCells) {
  struct Case {
    int32_t q, r;
    float x, y;
    int32_t row, col;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},           {1, 0, 0.38f, 0, 0, 1},       {0, 1, 0.19f, -0.48f, 1, 0},
      {-1, 2, 0, -0.96f, 2, 0},     {-1, 3, 0.19f, -1.44f, 3, 0},  // col truncates toward zero
      {-47, 94, 0, -45.12f, 94, 0}, {120, 0, 45.6f, 0, 0, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.q << "," << c.r);
    HexNode n(c.q, c.r);
    EXPECT_EQ(n.id, c.q + 1000 * c.r);
    EXPECT_NEAR(n.LocalPosition().x, c.x, 1e-4);
    EXPECT_NEAR(n.LocalPosition().y, c.y, 1e-4);
    EXPECT_EQ(n.row, c.row);
    EXPECT_EQ(n.col, c.col);
    EXPECT_EQ(n.status, Mine::NodeStatus::Untapped);
  }
}

TEST(HexTest, EveryCentreRoundsBackToItsCellAndEveryPointNearItToo) {
  std::mt19937 rng(417);
  std::uniform_int_distribution<int> qs(-200, 200), rs(-200, 200);
  // The nearest edge of a cell is about 0.177 from its centre (the cells are
  // stretched: 0.38 apart in a row, rows 0.48 apart).
  std::uniform_real_distribution<double> angle(0, 6.283185307179586), radius(0, 0.17);
  for (int i = 0; i < 20000; ++i) {
    Hex h(qs(rng), rs(rng));
    HexNode node(h.q, h.r);
    ASSERT_EQ(FractionalHex::HexRound(AtPoint(node.position.x, node.position.y)), h);
    double a = angle(rng), d = radius(rng);
    ASSERT_EQ(FractionalHex::HexRound(AtPoint(node.position.x + d * std::cos(a), node.position.y + d * std::sin(a))), h)
        << "at " << d << " from the centre of " << h.q << "," << h.r;
  }
}

}  // namespace
