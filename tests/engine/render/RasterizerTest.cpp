#include "engine/render/PngCodec.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;

namespace {

// Each draw adds 1 to red, so a pixel's red counts how often it was filled.
RasterState Counting() {
  // Additive blending scales the tint by its alpha, so red 1 with alpha 1/255 adds one 8-bit step
  // per draw. Two draws over the same pixel then read 2, where ordinary blending would hide the
  // overlap.
  RasterState s;
  s.blend = BlendMode::Additive;
  s.tint = Color(1, 0, 0, 1.0f / 255.0f);
  return s;
}

// Leaves invW at the default of RasterVertex; the perspective test sets it on the returned vertex.
RasterVertex V(float x, float y, Color c = Color::white(), Vector2 uv = {}) {
  RasterVertex v;
  v.x = x;
  v.y = y;
  v.color = c;
  v.uv = uv;
  return v;
}

// Takes each three vertices in a row as one triangle, so corners shared by neighbouring triangles
// must be repeated in v. One or two left-over vertices are ignored. The loop tests i + 2 < size
// rather than i < size - 2, because the unsigned subtraction would wrap round for a list shorter
// than two.
void Fill(Rasterizer& r, FrameBuffer& fb, std::vector<RasterVertex> v, const RasterState& s) {
  std::vector<uint32_t> idx;
  for (uint32_t i = 0; i + 2 < v.size(); i += 3) idx.insert(idx.end(), {i, i + 1, i + 2});
  r.DrawTriangles(fb, v, idx, s);
}

// One fan: its centre and radius in pixels, and how many triangles meet at the centre.
struct FanCase {
  const char* name;
  float cx, cy, radius;
  int spokes;
};

// Neighbouring triangles of a fan share a whole spoke, and all of them share the centre. A fill
// rule that gives a pixel on a shared edge to both sides counts 2, and one that gives it to
// neither counts 0. The centres are picked so that spokes run through, beside and between pixel
// centres.
TEST(RasterizerTest, ATriangleFanFillsEveryInnerPixelExactlyOnce) {
  const FanCase cases[] = {
      {"centre on a pixel corner", 32, 32, 20, 12},
      {"centre on a pixel centre", 32.5f, 32.5f, 20, 8},
      {"centre off the grid", 31.3f, 30.7f, 25, 17},
      {"axis-aligned spokes through pixel centres", 32.5f, 32.5f, 16, 4},
  };
  for (const FanCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameBuffer fb(64, 64);
    Rasterizer r;
    std::vector<Vector2> rim;
    for (int i = 0; i < c.spokes; ++i) {
      float a = 6.2831853f * i / c.spokes;
      rim.push_back({c.cx + c.radius * std::cos(a), c.cy + c.radius * std::sin(a)});
    }
    // Every other triangle wound the other way: the rule must not depend on it.
    for (int i = 0; i < c.spokes; ++i) {
      // The modulo joins the last rim point to the first and so closes the fan.
      Vector2 a = rim[i], b = rim[(i + 1) % c.spokes];
      if (i % 2)
        Fill(r, fb, {V(c.cx, c.cy), V(a.x, a.y), V(b.x, b.y)}, Counting());
      else
        Fill(r, fb, {V(c.cx, c.cy), V(b.x, b.y), V(a.x, a.y)}, Counting());
    }
    // Counts the pixels that had to be filled, so that the test can show it looked at some.
    int inner = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        // Inside the rim polygon by more than a hair: half-planes of every rim edge.
        bool inside = true;
        for (int i = 0; i < c.spokes && inside; ++i) {
          Vector2 a = rim[i], b = rim[(i + 1) % c.spokes];
          // Cross product of the rim edge and the vector to the pixel centre. Rim points follow
          // rising angles, so it is positive on the inner side, and dividing by the edge length
          // gives the distance in pixels. Centres within 0.01 of the rim, or outside it, are not
          // required to be filled, since rounding may decide them either way.
          float e = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
          float len = std::hypot(b.x - a.x, b.y - a.y);
          inside = e / len > 0.01f;
        }
        uint8_t count = fb.Pixel(x, y).r;
        // Checked for all pixels, also those on or beyond the rim, because nothing may be drawn
        // twice anywhere.
        ASSERT_LE(count, 1) << "pixel " << x << "," << y << " drawn twice";
        if (inside) {
          ASSERT_EQ(count, 1) << "gap at " << x << "," << y;
          ++inner;
        }
      }
    }
    // Guards against an empty check. The smallest fan, 4 spokes of radius 16, is a square of area
    // 512, so well over 100 pixels must have been inside.
    EXPECT_GT(inner, 100);
  }
}

// Three quads meet along x = 10.5 and y = 10.5, which run through the centres of column 10 and row
// 10. The loop over 3 to 16 includes that column and row. The first quad is 8 by 8, so its
// diagonal passes through pixel centres as well and tests the inner edge of a quad in the same
// way.
TEST(RasterizerTest, AdjacentRectanglesSplitTheirSharedColumnAndRowWithoutOverlap) {
  // Edges exactly through pixel centres: the left/top owner takes them.
  FrameBuffer fb(20, 20);
  Rasterizer r;
  auto quad = [&](float x0, float y0, float x1, float y1) {
    Fill(r, fb, {V(x0, y0), V(x1, y0), V(x1, y1), V(x0, y0), V(x1, y1), V(x0, y1)}, Counting());
  };
  quad(2.5f, 2.5f, 10.5f, 10.5f);
  quad(10.5f, 2.5f, 17.5f, 10.5f);
  quad(2.5f, 10.5f, 17.5f, 17.5f);
  for (int y = 3; y < 17; ++y)
    for (int x = 3; x < 17; ++x) ASSERT_EQ(fb.Pixel(x, y).r, 1) << x << "," << y;
  // The outer edges through centres: left and top are filled, right and bottom not.
  EXPECT_EQ(fb.Pixel(2, 5).r, 1);
  EXPECT_EQ(fb.Pixel(17, 5).r, 0);
  // Row 17 is the top because y grows upwards. By the same rule the shared row 10 belongs to the
  // lower quads, whose top edge it is, and the shared column 10 to the right quad.
  EXPECT_EQ(fb.Pixel(5, 17).r, 1);
  EXPECT_EQ(fb.Pixel(5, 2).r, 0);
}

// Two triangles making an axis-aligned rectangle are drawn as one rectangle;
// it must cover exactly the pixels its triangles cover when drawn one by one,
// whichever diagonal splits it and however the corners are wound.
TEST(RasterizerTest, ARectangleCoversWhatItsTwoTrianglesCoverOneByOne) {
  struct Case {
    const char* name;
    float x0, y0, x1, y1;
  };
  const Case rects[] = {
      {"on pixel corners", 4, 4, 12, 10},
      {"edges through pixel centres", 3.5f, 2.5f, 11.5f, 9.5f},
      {"off the grid", 2.3f, 3.7f, 13.9f, 11.2f},
      {"thinner than a pixel", 5.2f, 1.1f, 5.6f, 14.8f},
      {"partly off the frame", -3.4f, -2.6f, 6.3f, 21.5f},
  };
  // Corners 0..3 = (x0,y0), (x1,y0), (x1,y1), (x0,y1); index patterns as meshes give them.
  const uint32_t patterns[][6] = {{0, 1, 2, 2, 3, 0}, {0, 2, 1, 0, 3, 2}, {1, 2, 3, 3, 0, 1}, {0, 3, 2, 2, 1, 0}};
  for (const Case& c : rects)
    for (const auto& pattern : patterns) {
      SCOPED_TRACE(::testing::Message() << c.name << ", indices from " << pattern[0] << pattern[1] << pattern[2]);
      std::vector<RasterVertex> v = {V(c.x0, c.y0), V(c.x1, c.y0), V(c.x1, c.y1), V(c.x0, c.y1)};
      FrameBuffer together(16, 16), apart(16, 16);
      Rasterizer r;
      r.DrawTriangles(together, v, std::span(pattern, 6), Counting());
      r.DrawTriangles(apart, v, std::span(pattern, 3), Counting());
      r.DrawTriangles(apart, v, std::span(pattern + 3, 3), Counting());
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          ASSERT_EQ(together.Pixel(x, y).r, apart.Pixel(x, y).r) << x << "," << y;
          ASSERT_LE(apart.Pixel(x, y).r, 1) << x << "," << y;
        }
    }
}

// The reversed case shows that order matters: blue over white gives (0.5, 0.5, 1), then red gives
// (0.75, 0.25, 0.5), which is 191, 64, 128. The colour channels may be off by 1 because the frame
// rounds to 8 bits after each draw; alpha must be exactly 255.
TEST(RasterizerTest, AlphaBlendingComposesInDrawOrder) {
  struct Case {
    const char* name;
    Color first, second;
    Color32 expected;
  };
  const Case cases[] = {
      // red 50 % over white, then blue 50 %: (0.5, 0.25, 0.75)
      {"red then blue", Color(1, 0, 0, 0.5f), Color(0, 0, 1, 0.5f), Color32(128, 64, 191, 255)},
      {"blue then red", Color(0, 0, 1, 0.5f), Color(1, 0, 0, 0.5f), Color32(191, 64, 128, 255)},
      {"opaque second hides the first", Color(1, 0, 0, 0.5f), Color(0, 1, 0, 1), Color32(0, 255, 0, 255)},
      {"clear second changes nothing", Color(0, 1, 0, 1), Color(1, 0, 0, 0), Color32(0, 255, 0, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameBuffer fb(4, 4);
    fb.Clear(Color32(255, 255, 255, 255));
    Rasterizer r;
    // A default RasterState has to mean alpha blending for these numbers to hold. The two colours
    // are drawn in separate calls, the second on top of the stored result of the first.
    for (Color col : {c.first, c.second}) Fill(r, fb, {V(0, 0, col), V(4, 0, col), V(0, 4, col)}, RasterState{});
    Color32 p = fb.Pixel(0, 0);
    EXPECT_NEAR(p.r, c.expected.r, 1);
    EXPECT_NEAR(p.g, c.expected.g, 1);
    EXPECT_NEAR(p.b, c.expected.b, 1);
    EXPECT_EQ(p.a, c.expected.a);
  }
}

// The frame is not cleared first, so the result rests on a new FrameBuffer starting with alpha 0.
// The first draw leaves 0.5 and the second adds half of what remains, giving 0.75 or 191.
TEST(RasterizerTest, BlendingOntoATransparentFrameKeepsItsCoverageInAlpha) {
  FrameBuffer fb(2, 2);
  Rasterizer r;
  Color half(1, 1, 1, 0.5f);
  Fill(r, fb, {V(0, 0, half), V(4, 0, half), V(0, 4, half)}, RasterState{});
  Fill(r, fb, {V(0, 0, half), V(4, 0, half), V(0, 4, half)}, RasterState{});
  EXPECT_NEAR(fb.Pixel(0, 0).a, 191, 1);  // 1 - 0.5 * 0.5
}

// The two pixel centres lie at u = 0.25 and u = 0.75. Nearest takes floor(u * 2), so 0.499 gives
// pixel 0 and 0.5 gives pixel 1. Bilinear at u = 0 lies halfway between pixel 0 and its left
// neighbour: clamping makes that neighbour pixel 0 again, repeating makes it the white pixel 1,
// hence 0.5.
TEST(TextureSamplerTest, EdgesClampOrRepeatByWrapModeAndFilter) {
  // One row: black, white.
  std::vector<Color32> px{Color32(0, 0, 0, 255), Color32(255, 255, 255, 255)};
  struct Case {
    const char* name;
    FilterMode filter;
    TextureWrapMode wrap;
    float u;
    float expected;  // red
  };
  const Case cases[] = {
      {"nearest just left of the middle", FilterMode::Point, TextureWrapMode::Clamp, 0.499f, 0},
      {"nearest at the middle", FilterMode::Point, TextureWrapMode::Clamp, 0.5f, 1},
      {"nearest at u = 1 stays on the last pixel", FilterMode::Point, TextureWrapMode::Clamp, 1.0f, 1},
      {"nearest past 1 repeats", FilterMode::Point, TextureWrapMode::Repeat, 1.2f, 0},
      {"bilinear at a pixel centre is that pixel", FilterMode::Bilinear, TextureWrapMode::Clamp, 0.25f, 0},
      {"bilinear between centres blends", FilterMode::Bilinear, TextureWrapMode::Clamp, 0.5f, 0.5f},
      {"bilinear at the left border clamps", FilterMode::Bilinear, TextureWrapMode::Clamp, 0.0f, 0},
      {"bilinear at the left border repeats into the right", FilterMode::Bilinear, TextureWrapMode::Repeat, 0.0f, 0.5f},
      {"bilinear at the right border clamps", FilterMode::Bilinear, TextureWrapMode::Clamp, 1.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureSampler s(px.data(), 2, 1, c.filter, c.wrap);
    EXPECT_NEAR(s.Sample(c.u, 0.5f).r, c.expected, 1e-4f);
  }
}

// Callers can multiply by the sample without asking whether there is a texture, because white
// leaves a colour as it was.
TEST(TextureSamplerTest, AMissingTextureSamplesWhite) {
  TextureSampler s(nullptr);
  EXPECT_TRUE(s.isWhite());
  EXPECT_EQ(s.Sample(0.3f, 0.3f), Color::white());
  // The point (0.1, 0.1) lies before the first texel centre at 0.25, so with clamping even a
  // bilinear filter returns the first texel alone.
  Texture2D t(2, 2, {Color32(10, 20, 30, 40), {}, {}, {}});
  EXPECT_NEAR(TextureSampler(&t).Sample(0.1f, 0.1f).r * 255, 10, 0.01f);
}

// The centre of pixel x has u = (x + 0.5) / 4, which is the centre of texel x, so no rounding can
// tip it into a neighbour. Each red value from 0 to 240 occurs once, so a shifted, flipped or
// swapped texel shows up.
TEST(RasterizerTest, TexturedQuadMapsTexelsOneToOne) {
  // A 4x4 texture drawn over 4x4 pixels with nearest sampling is copied exactly.
  std::vector<Color32> px;
  for (int i = 0; i < 16; ++i) px.push_back(Color32(static_cast<uint8_t>(i * 16), 0, 0, 255));
  Texture2D tex(4, 4, px);
  tex.filterMode = FilterMode::Point;
  FrameBuffer fb(4, 4);
  Rasterizer r;
  RasterState s;
  s.texture = &tex;
  Color w = Color::white();
  Fill(r, fb,
       {V(0, 0, w, {0, 0}), V(4, 0, w, {1, 0}), V(4, 4, w, {1, 1}), V(0, 0, w, {0, 0}), V(4, 4, w, {1, 1}),
        V(0, 4, w, {0, 1})},
       s);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(fb.Pixel(x, y), px[y * 4 + x]) << x << "," << y;
}

TEST(RasterizerTest, ClipRectangleAndStencilKeepOutsidePixelsUntouched) {
  FrameBuffer fb(10, 10);
  Rasterizer r;
  RasterState clip = Counting();
  clip.clip = true;
  // The upper bounds are exclusive: columns 2 to 4 and rows 3 to 6, so 3 * 4 = 12 pixels.
  clip.clipX0 = 2, clip.clipY0 = 3, clip.clipX1 = 5, clip.clipY1 = 7;
  Fill(r, fb, {V(-5, -5), V(30, -5), V(-5, 30)}, clip);
  int drawn = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      bool in = x >= 2 && x < 5 && y >= 3 && y < 7;
      EXPECT_EQ(fb.Pixel(x, y).r, in ? 1 : 0) << x << "," << y;
      drawn += fb.Pixel(x, y).r;
    }
  EXPECT_EQ(drawn, 12);

  // A mask triangle marks the stencil; a full-frame draw then lands only there,
  // and drawing the mask again with Decrement clears the mark.
  FrameBuffer sb(10, 10);
  RasterState mark;
  mark.stencil = StencilMode::Increment;
  // With colour writing off the mask leaves the frame black, so later red can only come from the
  // counting draw.
  mark.colorWrite = false;
  Fill(r, sb, {V(0, 0), V(10, 0), V(0, 10)}, mark);
  RasterState test = Counting();
  test.stencil = StencilMode::Equal;
  // The mark was drawn once over a stencil of 0, so marked pixels hold 1.
  test.stencilRef = 1;
  Fill(r, sb, {V(-1, -1), V(30, -1), V(-1, 30)}, test);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(sb.Pixel(x, y).r, x + y < 9 ? 1 : 0) << x << "," << y;
  // The same triangle covers the same pixels, so each increment is matched by one decrement. The
  // centre of (x, y) is inside when x + y + 1 < 10, which is the x + y < 9 checked above.
  mark.stencil = StencilMode::Decrement;
  Fill(r, sb, {V(0, 0), V(10, 0), V(0, 10)}, mark);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(sb.Stencil(x, y), 0);
}

// A mask shaped by its texture needs transparent texels to leave the stencil alone. Pixel 3 has u
// = 3.5 / 8 = 0.4375 and hits the left texel; pixel 4 has u = 0.5625 and hits the right one.
TEST(RasterizerTest, StencilMarksOnlyWhereTheMaskTextureIsNotTransparent) {
  // Left texel transparent, right opaque: only the right half becomes the mask.
  Texture2D tex(2, 1, {Color32(255, 255, 255, 0), Color32(255, 255, 255, 255)});
  tex.filterMode = FilterMode::Point;
  FrameBuffer fb(8, 2);
  Rasterizer r;
  RasterState mark;
  mark.texture = &tex;
  mark.stencil = StencilMode::Increment;
  Color w = Color::white();
  Fill(r, fb,
       {V(0, 0, w, {0, 0}), V(8, 0, w, {1, 0}), V(8, 2, w, {1, 1}), V(0, 0, w, {0, 0}), V(8, 2, w, {1, 1}),
        V(0, 2, w, {0, 1})},
       mark);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(fb.Stencil(x, 0), x < 4 ? 0 : 1) << x;
}

// Red carries the attribute t, and invW is the reciprocal of depth. The rasterizer has to
// interpolate t * invW and invW linearly on screen and divide them per pixel.
TEST(RasterizerTest, PerspectiveVerticesInterpolateInDepthNotOnScreen) {
  // A quad receding in depth: its near half covers more rows than its far
  // half, so the attribute's midpoint lies above the screen midpoint.
  FrameBuffer fb(1, 100);
  Rasterizer r;
  auto v = [](float y, float invW, float t) {
    RasterVertex p = V(0, y, Color(t, 0, 0, 1));
    p.invW = invW;
    return p;
  };
  RasterVertex a = v(0, 1.0f, 0), b = v(0, 1.0f, 0), c = v(100, 1.0f / 3, 1), d = v(100, 1.0f / 3, 1);
  // The quad reaches from -1 to 2, well past the one-pixel column on both sides, so only the
  // vertical direction matters.
  a.x = -1, b.x = 2, c.x = 2, d.x = -1;
  std::vector<RasterVertex> verts{a, b, c, d};
  std::vector<uint32_t> idx{0, 1, 2, 0, 2, 3};
  RasterState s;
  s.blend = BlendMode::Opaque;
  r.DrawTriangles(fb, verts, idx, s);
  // Stays -1 if no row reaches half red, which then fails the final check. Red rises with y: row
  // 74 gives about 126 and row 75 about 129, so 75 is the first row at 128 or more.
  int firstHalf = -1;
  for (int y = 0; y < 100; ++y)
    if (fb.Pixel(0, y).r >= 128) {
      firstHalf = y;
      break;
    }
  // Depth 1 at the bottom, 3 at the top: t = s / (3 - 2s) reaches 0.5 at s = 0.75
  // (affine interpolation would give 0.5).
  EXPECT_NEAR(firstHalf, 75, 1);
}

}  // namespace

// Every kernel (scalar, SSE2, AVX2) and every thread count must give the
// same picture, bit for bit: one scene with each filter, wrap and blend mode,
// scaled, flipped, rotated and repeated textures, tints, colours varying per
// vertex, and stencil marks, drawn over a frame that is not empty.
TEST(RasterizerTest, EveryKernelAndThreadCountDrawsTheSamePicture) {
  constexpr int W = 163, H = 121;
  std::vector<Color32> px(37 * 23);
  for (int i = 0; i < 37 * 23; ++i)
    px[i] = Color32(static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13 + 5), static_cast<uint8_t>(255 - i),
                    static_cast<uint8_t>((i * 29) % 256));
  Texture2D bilinearClamp(37, 23, px), bilinearRepeat(37, 23, px), pointClamp(37, 23, px), pointRepeat(37, 23, px);
  bilinearRepeat.wrapMode = pointRepeat.wrapMode = TextureWrapMode::Repeat;
  pointClamp.filterMode = pointRepeat.filterMode = FilterMode::Point;
  const Texture2D* textures[] = {&bilinearClamp, &bilinearRepeat, &pointClamp, &pointRepeat, nullptr};
  const BlendMode blends[] = {BlendMode::Alpha, BlendMode::Opaque, BlendMode::Additive};

  auto paint = [&](SimdLevel simd, int threads) {
    FrameBuffer fb(W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        fb.Pixel(x, y) = Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y * 2), 90, static_cast<uint8_t>(x + y));
    Rasterizer r;
    r.set_simd(simd);
    r.set_threads(threads);
    auto rect = [&](float x0, float y0, float x1, float y1, Vector2 uv0, Vector2 uv1, Color c, RasterState s) {
      std::vector<RasterVertex> v = {V(x0, y0, c, uv0), V(x1, y0, c, {uv1.x, uv0.y}), V(x1, y1, c, uv1),
                                     V(x0, y1, c, {uv0.x, uv1.y})};
      std::vector<uint32_t> idx = {0, 1, 2, 2, 3, 0};
      r.DrawTriangles(fb, v, idx, s);
    };
    int n = 0;
    for (const Texture2D* tex : textures)
      for (BlendMode blend : blends) {
        RasterState s;
        s.texture = tex;
        s.blend = blend;
        s.tint = n % 3 == 0 ? Color::white() : Color(0.9f, 0.5f, 0.7f, 0.8f);
        float o = static_cast<float>(n % 5) * 3.3f;
        Color c(1, 1, 1, n % 2 ? 1.0f : 0.6f);
        rect(-4 + o, -3 + o, W + 5 - o, H * 0.6f + o, {0, 0}, {1, 1}, c, s);           // scaled up
        rect(10.2f + o, 40.7f, 30.9f + o, 55.1f, {0.9f, 0.1f}, {0.05f, 0.95f}, c, s);  // flipped, shrunk
        rect(50 + o, 5.5f, 150.5f, 110.25f + o, {-1.3f, -0.7f}, {2.6f, 3.1f}, c, s);   // beyond the edges
        // A rotated quad (texture rows not along pixel rows) and a fan with varying colours.
        std::vector<RasterVertex> q = {V(80, 10 + o, c, {0, 0}), V(150, 50, c, {1, 0}), V(110, 118, c, {1, 1}),
                                       V(40 + o, 78, c, {0, 1})};
        std::vector<uint32_t> qi = {0, 1, 2, 0, 2, 3};
        r.DrawTriangles(fb, q, qi, s);
        std::vector<RasterVertex> g = {V(5, 5, Color(1, 0, 0, 1), {0, 0}), V(60 + o, 20, Color(0, 1, 0, 0.5f), {2, 0}),
                                       V(30, 100, Color(0, 0, 1, 0.8f), {1, 3})};
        std::vector<uint32_t> gi = {0, 1, 2};
        r.DrawTriangles(fb, g, gi, s);
        ++n;
      }
    // A textured mask marks the stencil; draws then land only inside it.
    RasterState mark;
    mark.texture = &bilinearClamp;
    mark.stencil = StencilMode::Increment;
    mark.colorWrite = false;
    rect(20, 15, 140, 100, {0, 0}, {1, 1}, Color::white(), mark);
    RasterState inside;
    inside.texture = &pointRepeat;
    inside.stencil = StencilMode::Equal;
    inside.stencilRef = 1;
    rect(0, 0, W, H, {0, 0}, {3, 2}, Color::white(), inside);
    mark.stencil = StencilMode::Decrement;
    rect(20, 15, 140, 100, {0, 0}, {1, 1}, Color::white(), mark);
    r.Flush();
    return std::pair(fb.pixels(), std::vector<uint8_t>(&fb.Stencil(0, 0), &fb.Stencil(0, 0) + W * H));
  };

  const auto reference = paint(SimdLevel::Scalar, 1);
  for (SimdLevel simd : {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2})
    for (int threads = 1; threads <= Rasterizer::kMaxThreads; ++threads) {
      SCOPED_TRACE(::testing::Message() << "kernels " << static_cast<int>(simd) << ", threads " << threads);
      const auto drawn = paint(simd, threads);
      size_t differ = 0, first = 0;
      for (size_t i = drawn.first.size(); i-- > 0;)
        if (!(drawn.first[i] == reference.first[i])) ++differ, first = i;
      EXPECT_EQ(differ, 0u) << "first at " << first % W << "," << first / W;
      EXPECT_EQ(drawn.second, reference.second);
    }
}

// Screenshots use the quick encoding, stored test images the compact one:
// both read back as the frame, bottom row first in memory.
TEST(FrameBufferTest, BothPngEncodingsReadBackAsTheFrame) {
  FrameBuffer fb(37, 21);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 37; ++x)
      fb.Pixel(x, y) = Color32(static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 12), static_cast<uint8_t>(x ^ y),
                               static_cast<uint8_t>(255 - x));
  for (PngCodec::Speed speed : {PngCodec::Speed::Compact, PngCodec::Speed::Fast}) {
    std::vector<uint8_t> png = PngCodec::Encode(fb.width(), fb.height(), fb.pixels(), speed);
    auto image = PngCodec::Decode(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 37);
    EXPECT_EQ(image->height, 21);
    EXPECT_EQ(image->pixels, fb.pixels());
  }
  FrameBuffer filled(9, 5);
  filled.Clear(Color32(5, 5, 5, 5));
  EXPECT_EQ(filled.Pixel(8, 4), Color32(5, 5, 5, 5));
  filled.Clear(Color32(1, 2, 3, 4));
  filled.FillRect(-2, 1, 4, 40, Color32(9, 8, 7, 6));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(filled.Pixel(x, y), x < 4 && y >= 1 ? Color32(9, 8, 7, 6) : Color32(1, 2, 3, 4)) << x << "," << y;
}
