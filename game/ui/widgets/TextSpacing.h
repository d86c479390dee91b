#pragma once
// TextSpacing: a mesh effect on a UI text adding textSpacing of horizontal
// room after every character of a line: the k-th character of a line moves
// right by k x textSpacing, the first not at all. Lines are the text split at
// "\n"; each line's quads are found by counting one quad per character (the
// newline included), as the engine's text generator emits them.

#include "engine/core/TypeName.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/Text.h"

#include <cstdint>

class TextSpacing final : public engine::MeshEffect {
  ENGINE_TYPE(TextSpacing)

 public:
  // The triangle-list entries of one line: six per character.
  class Line {
   public:
    Line(int32_t start, int32_t count)
        : _startVertexIndex(start), _endVertexIndex(start + 6 * count - 1), _vertexCount(6 * count) {}
    int32_t StartVertexIndex() const { return _startVertexIndex; }
    int32_t EndVertexIndex() const { return _endVertexIndex; }
    int32_t VertexCount() const { return _vertexCount; }

   private:
    int32_t _startVertexIndex, _endVertexIndex, _vertexCount;
  };

  TextSpacing() = default;

  float textSpacing = 1;
  void set_textSpacing(float v) {
    textSpacing = v;
    Refresh();
  }
  engine::Text* Text();

  void ModifyMesh(engine::VertexHelper& vh) override;

 private:
  engine::Ref<engine::Text> _text;
};
