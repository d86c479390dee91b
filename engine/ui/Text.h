#pragma once
// Text: a UI graphic showing a string through a TextGenerator, one quad per
// character. Sizes are canvas units; the generator works in screen pixels
// (font size x the canvas scale factor), which keeps glyphs sharp at any
// scale. It reports the text's natural size as its preferred layout size.

#include "engine/core/TypeName.h"
#include "engine/ui/Font.h"
#include "engine/ui/LayoutProvider.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/TextGenerationSettings.h"
#include "engine/ui/TextGenerator.h"

#include <memory>
#include <string>

namespace engine {

class Text : public MaskableGraphic, public LayoutProvider {
  ENGINE_TYPE(Text)

 public:
  Text();
  ~Text() override;

  const std::string& text() const { return text_; }
  virtual void set_text(std::string value);
  // The built-in font when none was set.
  Font* font() const;
  void set_font(Font* f);
  // Scene files name fonts; every name resolves to a font with built-in metrics.
  void set_fontName(std::string name) { set_font(Font::Named(name)); }
  int fontSize() const { return fontSize_; }
  void set_fontSize(int size);
  FontStyle fontStyle() const { return fontStyle_; }
  void set_fontStyle(FontStyle s);
  float lineSpacing() const { return lineSpacing_; }
  void set_lineSpacing(float v);
  bool supportRichText() const { return richText_; }
  void set_supportRichText(bool v);
  TextAnchor alignment() const { return alignment_; }
  void set_alignment(TextAnchor a);
  bool alignByGeometry() const { return alignByGeometry_; }
  void set_alignByGeometry(bool v);
  HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
  void set_horizontalOverflow(HorizontalWrapMode m);
  VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
  void set_verticalOverflow(VerticalWrapMode m);
  bool resizeTextForBestFit() const { return bestFit_; }
  void set_resizeTextForBestFit(bool v);
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  // Canvas scale factor: screen pixels per canvas unit.
  float pixelsPerUnit() const;
  // Settings for laying the text out in an area of the given size.
  TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
  // The generator holding the last mesh's layout.
  TextGenerator& cachedTextGenerator() const { return *generator_; }
  // A second generator for size queries, so they do not disturb the mesh's.
  TextGenerator& cachedTextGeneratorForLayout() const { return *layoutGenerator_; }
  Texture* mainTexture() const override;

  float minWidth() const override { return 0; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return 0; }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  void Changed();
  template <class V>
  void Change(V& field, V value) {
    if (field == value) return;
    field = value;
    Changed();
  }

  std::string text_;
  Ref<Font> font_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  float lineSpacing_ = 1;
  bool richText_ = true;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool alignByGeometry_ = false;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
  bool bestFit_ = false;
  std::unique_ptr<TextGenerator> generator_;
  std::unique_ptr<TextGenerator> layoutGenerator_;
};

}  // namespace engine
