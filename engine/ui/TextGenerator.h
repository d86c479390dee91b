#pragma once
// TextGenerator: lays a string out into one quad per character — markup,
// whitespace and line breaks included, so character i owns vertices 4i..4i+3
// — in the corner order top-left, top-right, bottom-right, bottom-left.
// Invisible characters get a zero-size quad at their pen position on the
// baseline. Lines record the index of their first character. Everything is
// in scaled pixels, relative to the extents' pivot.
//
// Rich text understands <b>, <i>, <color=#RRGGBB[AA]> or a colour name,
// <size=N> and their closing tags; anything else is shown as written.
//
// The layout runs on any Font's metrics; a generator with another layout
// engine derives from this class and is installed with SetFactory.

#include "engine/core/Rect.h"
#include "engine/ui/TextGenerationSettings.h"
#include "engine/ui/UIVertex.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct UICharInfo {
  Vector2 cursorPos;  // pen position on the baseline
  float charWidth = 0;
};

struct UILineInfo {
  int startCharIdx = 0;
  float height = 0;
  float topY = 0;
  float leading = 0;
};

class TextGenerator {
 public:
  TextGenerator() = default;
  virtual ~TextGenerator() = default;

  // Lays text out; false when there is nothing to lay out. A call with the
  // same text and settings as the previous one reuses its result.
  virtual bool Populate(std::string_view text, const TextGenerationSettings& settings);
  // The width the text needs on one line per explicit line break.
  virtual float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
  // The height the text needs within the settings' width.
  virtual float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);
  void Invalidate() { valid_ = false; }

  const std::vector<UIVertex>& verts() const { return verts_; }
  const std::vector<UICharInfo>& characters() const { return chars_; }
  const std::vector<UILineInfo>& lines() const { return lines_; }
  int vertexCount() const { return static_cast<int>(verts_.size()); }
  int characterCount() const { return static_cast<int>(chars_.size()); }
  int lineCount() const { return static_cast<int>(lines_.size()); }
  // Bounds of the laid-out text.
  Rect rectExtents() const { return extents_; }
  // The font size used (differs from the settings' with best fit).
  int fontSizeUsedForBestFit() const { return usedSize_; }

  // Generators for text components come from here.
  static std::unique_ptr<TextGenerator> Create();
  static void SetFactory(std::function<std::unique_ptr<TextGenerator>()> factory);

  // Splits UTF-8 into code points (invalid bytes become U+FFFD).
  static std::u32string Decode(std::string_view utf8);
  static std::string Encode(std::u32string_view text);

 protected:
  // Lays out at one font size; returns whether it fit the extents.
  bool Layout(const std::u32string& text, const TextGenerationSettings& settings, int fontSize);

  std::vector<UIVertex> verts_;
  std::vector<UICharInfo> chars_;
  std::vector<UILineInfo> lines_;
  Rect extents_;
  int usedSize_ = 0;

 private:
  bool valid_ = false;
  std::string lastText_;
  TextGenerationSettings lastSettings_;
};

}  // namespace engine
