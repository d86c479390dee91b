/*
 * Spreads the characters of a text by expanding its mesh to a triangle list, cutting the text into
 * lines and writing each shifted entry back to the quad vertex it came from.
 */
#include "game/ui/widgets/TextSpacing.h"

#include "engine/core/GameObject.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/VertexHelper.h"

#include <vector>

engine::Text* TextSpacing::Text() {
  if (!_text && gameObject()) _text = gameObject()->GetComponent<engine::Text>();
  return _text.get();
}

void TextSpacing::ModifyMesh(engine::VertexHelper& vh) {
  engine::Text* text = Text();
  if (!isActiveAndEnabled() || vh.currentVertCount() == 0 || !text) return;
  std::vector<engine::UIVertex> stream;
  vh.GetUIVertexStream(stream);
  // Line lengths in characters (code points), newline excluded.
  std::u32string chars = engine::TextGenerator::Decode(text->text());
  std::vector<int32_t> lengths{0};
  for (char32_t c : chars) {
    if (c == U'\n')
      lengths.push_back(0);
    else
      ++lengths.back();
  }
  std::vector<Line> lines;
  int32_t start = 0;
  for (size_t i = 0; i < lengths.size(); ++i) {
    bool last = i + 1 == lengths.size();
    // A newline has a quad too, so every line but the last counts one more; otherwise later lines
    // would start too early. "ab\nc" gives entries 0 to 17, then 18 to 23.
    Line line(start, lengths[i] + (last ? 0 : 1));
    lines.push_back(line);
    start = line.EndVertexIndex() + 1;
  }
  const int32_t size = static_cast<int32_t>(stream.size());
  for (const Line& line : lines) {
    for (int32_t j = line.StartVertexIndex() + 6; j <= line.EndVertexIndex(); ++j) {
      // The mesh may hold fewer quads than the text has characters.
      if (j < 0 || j >= size) continue;
      engine::UIVertex v = stream[j];
      v.position.x += textSpacing * static_cast<float>((j - line.StartVertexIndex()) / 6);
      // Entries 3 and 5 repeat corners already written, so four writes cover a quad. Entry 16 has
      // q = 2 and r = 4, which is vertex 11.
      int32_t q = j / 6, r = j % 6;
      if (r <= 2)
        vh.SetUIVertex(v, 4 * q + r);
      else if (r == 4)
        vh.SetUIVertex(v, 4 * q + 3);
    }
  }
}
