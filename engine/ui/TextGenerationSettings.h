#pragma once
// How a text generator lays out a string: font and size, style, colour,
// alignment within the extents, wrapping and overflow, and the scale factor
// (the generator works in scaled pixels: font size x scale factor).

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/ui/Font.h"

namespace engine {

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextGenerationSettings {
  Font* font = nullptr;  // null: the built-in font
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  Color color = Color::white();
  float lineSpacing = 1;
  bool richText = true;
  float scaleFactor = 1;
  TextAnchor textAnchor = TextAnchor::UpperLeft;
  bool alignByGeometry = false;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  bool updateBounds = false;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  Vector2 generationExtents;  // the area, in unscaled units
  Vector2 pivot{0.5f, 0.5f};  // where the area's origin lies within it
  bool generateOutOfBounds = false;

  bool operator==(const TextGenerationSettings& o) const = default;
};

}  // namespace engine
