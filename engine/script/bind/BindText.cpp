/*
 * Exposes Font and Text to scripts, with the enums for anchors and styles. Most text settings pass
 * through a C++ setter, while the two best-fit size limits are bound as plain members.
 * preferredWidth and preferredHeight have getters only, so a script reads them as results.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/Text.h"

namespace engine::script {

void BindText(ScriptVM& vm) {
  // Nothing beyond Object is bound for a font: a script can hold one and hand it to Text.font, but
  // finds no font settings here.
  vm.Class<Font>("Engine.Font").Doc("A font texts draw with.").Base<Object>();
  // The text setter takes its string by value and moves it on, which saves a copy of a long text.
  // SetFont goes to set_fontName, whereas the font property goes to set_font.
  vm.Class<Text>("Engine.Text")
      .Doc("A UI text.")
      .Base<MaskableGraphic>()
      .Property("text", &Text::text, [](Text& t, std::string s) { t.set_text(std::move(s)); })
      .Doc("The string shown (rich text tags when supportRichText).")
      .Property("font", &Text::font, &Text::set_font)
      .Method("SetFont", &Text::set_fontName)
      .Property("fontSize", &Text::fontSize, &Text::set_fontSize)
      .Doc("Size in canvas units.")
      .Property("fontStyle", &Text::fontStyle, &Text::set_fontStyle)
      .Property("lineSpacing", &Text::lineSpacing, &Text::set_lineSpacing)
      .Property("supportRichText", &Text::supportRichText, &Text::set_supportRichText)
      .Property("alignment", &Text::alignment, &Text::set_alignment)
      .Property("alignByGeometry", &Text::alignByGeometry, &Text::set_alignByGeometry)
      .Property("horizontalOverflow", &Text::horizontalOverflow, &Text::set_horizontalOverflow)
      .Property("verticalOverflow", &Text::verticalOverflow, &Text::set_verticalOverflow)
      .Property("resizeTextForBestFit", &Text::resizeTextForBestFit, &Text::set_resizeTextForBestFit)
      .Field("resizeTextMinSize", &Text::resizeTextMinSize)
      .Field("resizeTextMaxSize", &Text::resizeTextMaxSize)
      .Property("preferredWidth", &Text::preferredWidth)
      .Property("preferredHeight", &Text::preferredHeight);
  // Vertical position comes first in each name, then horizontal.
  vm.Enum<TextAnchor>("Engine.TextAnchor")
      .Doc("Where a text sits in its rectangle.")
      .Value("UpperLeft", TextAnchor::UpperLeft)
      .Value("UpperCenter", TextAnchor::UpperCenter)
      .Value("UpperRight", TextAnchor::UpperRight)
      .Value("MiddleLeft", TextAnchor::MiddleLeft)
      .Value("MiddleCenter", TextAnchor::MiddleCenter)
      .Value("MiddleRight", TextAnchor::MiddleRight)
      .Value("LowerLeft", TextAnchor::LowerLeft)
      .Value("LowerCenter", TextAnchor::LowerCenter)
      .Value("LowerRight", TextAnchor::LowerRight);
  vm.Enum<FontStyle>("Engine.FontStyle")
      .Doc("Bold and italic.")
      .Value("Normal", FontStyle::Normal)
      .Value("Bold", FontStyle::Bold)
      .Value("Italic", FontStyle::Italic)
      .Value("BoldAndItalic", FontStyle::BoldAndItalic);
}

}  // namespace engine::script
