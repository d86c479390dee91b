#include "game/ui/widgets/EmojiText.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/VertexHelper.h"

#include <optional>

namespace {

// The table and its code map, shared by every emoji text of one engine (the application has
// one), so the sprites they hold never outlive the objects they name.
struct EmojiTable final : engine::EngineService {
  explicit EmojiTable(engine::Engine&) {}
  std::unique_ptr<EmojiData> asset;
  std::optional<engine::StringMap<engine::Ref<engine::Sprite>>> codes;
};

EmojiTable& Table() { return engine::Engine::Current().Service<EmojiTable>(); }

}  // namespace

EmojiData* EmojiText::asset() {
  EmojiTable& table = Table();
  if (!table.asset) {
    table.asset = EmojiData::Load();
    if (!table.asset) engine::Log::Error("_asset is null");
  }
  return table.asset.get();
}

const engine::StringMap<engine::Ref<engine::Sprite>>& EmojiText::data() {
  EmojiTable& table = Table();
  if (table.codes) return *table.codes;
  // Built once: a table that failed to load leaves the map empty from then on.
  auto& m = table.codes.emplace();
  if (EmojiData* a = asset()) {
    for (const EmojiSprites& e : a->datas) {
      if (m.count(e.key)) {
        engine::Log::Error("emoji repeat,key:" + e.key);
        continue;
      }
      m.emplace(e.key, e.sprite);
    }
  }
  return m;
}

std::string EmojiText::ParserText(const std::string& value) {
  emojis.clear();
  const auto& codes = data();
  // Working on code points rather than bytes makes positions and the code length count characters,
  // also in non-Latin text.
  std::u32string in = engine::TextGenerator::Decode(value), out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    // A code is "[" and three more characters. If "[/01" is known, "Hi[/01!" becomes "Hi", the
    // space and "!", with posIndex 2; an unknown code stays as plain text.
    if (i + 3 < in.size() && in[i] == U'[') {
      std::string code = engine::TextGenerator::Encode(std::u32string_view(in).substr(i, 4));
      if (codes.count(code)) {
        out.push_back(emSpace);
        emojis.push_back({static_cast<int32_t>(out.size()) - 1, std::move(code)});
        i += 4;
        continue;
      }
    }
    out.push_back(in[i]);
    ++i;
  }
  return engine::TextGenerator::Encode(out);
}

void EmojiText::set_text(std::string value) {
  if (value.empty()) {
    // Nothing to parse: forget the previous codes and hide their pictures now.
    emojis.clear();
    engine::Text::set_text(std::move(value));
    HideFrom(0);
    return;
  }
  engine::Text::set_text(ParserText(value));
  // Always re-mesh, so the placement below has a build of this text to wait for.
  SetVerticesDirty();
  if (gameObject() && gameObject()->activeInHierarchy()) StartRoutine(PlaceImages(), "EmojiText.PlaceImages");
}

void EmojiText::OnPopulateMesh(engine::VertexHelper& vh) {
  engine::Text::OnPopulateMesh(vh);
  // The vertices are copied here because Place runs later, outside the mesh build.
  if (!emojis.empty()) vh.GetUIVertexStream(verts);
}

engine::Routine EmojiText::PlaceImages() {
  // The generator may still hold the previous text: wait for a mesh built
  // after this assignment.
  const int built = meshBuildCount();
  while (meshBuildCount() == built || cachedTextGenerator().vertexCount() <= 0) co_await engine::NextFrame();
  Place();
}

void EmojiText::Place() {
  if (emojis.empty()) {
    HideFrom(0);
  } else if (!verts.empty()) {
    const int f = fontSize();
    engine::Transform* t = transform();
    const auto& codes = data();
    for (size_t i = 0; i < emojis.size(); ++i) {
      engine::Image* image = nullptr;
      // Child i shows emoji i. Existing children are reused, and new ones are added when there are
      // more emojis than children.
      if (static_cast<int>(i) < t->childCount()) {
        image = t->GetChild(static_cast<int>(i))->gameObject()->GetComponent<engine::Image>();
      } else {
        engine::GameObject* go = engine::GameObject::Create("emoji");
        engine::EnsureRectTransform(go);
        image = go->AddComponent<engine::Image>();
        go->transform()->SetParent(t, true);
        go->transform()->set_localScale({1, 1, 1});
      }
      if (!image) continue;
      image->gameObject()->SetActive(true);
      auto* rt = engine::EnsureRectTransform(image->gameObject());
      rt->set_sizeDelta({static_cast<float>(f), static_cast<float>(f)});
      // The stream has six vertices per character, so posIndex 2 starts at vertex 12. The bounds
      // check covers characters that got no vertices.
      size_t at = 6 * static_cast<size_t>(emojis[i].posIndex);
      if (at < verts.size()) {
        engine::Vector3 p = verts[at].position;
        // The halves and quarters are whole numbers: font size 25 shifts the picture by 12 and 6.
        rt->set_localPosition({p.x + static_cast<float>(f / 2), p.y + static_cast<float>(f / 4), 0});
      }
      auto it = codes.find(emojis[i].des);
      image->set_sprite(it != codes.end() ? it->second.get() : nullptr);
    }
    // Pictures left over from a longer text are hidden, not destroyed, so later texts can use them
    // again.
    HideFrom(static_cast<int>(emojis.size()));
  }
  // If two assignments wait for the same build, the second placement finds no vertices and leaves
  // the pictures as they are.
  verts.clear();
}

void EmojiText::HideFrom(int first) {
  engine::Transform* t = transform();
  if (!t) return;
  for (int i = first; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(false);
}
