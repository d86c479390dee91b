#include "game/battle/MoveBattleBg.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using engine::SpriteRenderer;
using engine::Transform;
using engine::Vector3;

Transform* MoveBattleBg::Child(engine::Ref<Transform>& slot, const char* name) {
  if (!slot) slot = transform()->Find(name);
  return slot.get();
}

Transform* MoveBattleBg::vxbgTr() {
  if (!_vxbgTr)
    if (Transform* parent = transform()->parent()) _vxbgTr = parent->Find("vxbg");
  return _vxbgTr.get();
}

SpriteRenderer* MoveBattleBg::SpriteOf(engine::Ref<SpriteRenderer>& slot, Transform* tr) {
  if (!slot && tr) slot = tr->gameObject()->GetComponent<SpriteRenderer>();
  return slot.get();
}

void MoveBattleBg::StartMove(float d01, float d02, float s) {
  distance01 = d01;
  distance02 = d02;
  speed = s;
  Moving = true;
}

void MoveBattleBg::Scroll(Transform* tile, float step, float distance) {
  if (!tile) return;
  // Along the tile's own x axis.
  Vector3 p = tile->localPosition() + tile->localRotation() * Vector3(-step, 0, 0);
  if (p.x <= -distance) p.x += 2 * distance;
  tile->set_localPosition(p);
}

void MoveBattleBg::Update() {
  if (!Moving) return;
  float step = speed * engine::Time::deltaTime();
  Scroll(groundTr01(), step, distance01);
  Scroll(groundTr02(), step, distance01);
  Scroll(groundTr03(), step, distance02);
  Scroll(groundTr04(), step, distance02);
}

void MoveBattleBg::ChangeMoveBg(Transform* topBgTr, Transform* bottomBgTr) {
  if (!topBgTr) return engine::Log::Error("topBgTr is null");
  if (!bottomBgTr) return engine::Log::Error("bottomBgTr is null");
  auto* topSprite = topBgTr->gameObject()->GetComponent<SpriteRenderer>();
  if (!topSprite) return engine::Log::Error("topSprite is null");
  auto* bottomSprite = bottomBgTr->gameObject()->GetComponent<SpriteRenderer>();
  if (!bottomSprite) return engine::Log::Error("bottomSprite is null");

  const std::string& topName = topBgTr->gameObject()->name();
  const std::string& bottomName = bottomBgTr->gameObject()->name();
  if (currentTopBgName == topName && currentBottomBgName == bottomName) return ApplySceneVideo(topName);

  currentTopBgName = topName;
  currentBottomBgName = bottomName;
  engine::Sprite* top = topSprite->sprite();
  if (auto* r = groundTopSprite01()) r->set_sprite(top);
  if (auto* r = groundTopSprite02()) r->set_sprite(top);
  if (SpriteRenderer* bg = vxbgSprite()) {
    bg->set_enabled(true);
    bg->set_sprite(top);
    if (engine::Material* m = bg->material()) m->set_mainTexture(top ? top->texture() : nullptr);
  }
  if (auto* r = groundBottomSprite01()) r->set_sprite(bottomSprite->sprite());
  if (auto* r = groundBottomSprite02()) r->set_sprite(bottomSprite->sprite());
  ApplySceneLayerOrder();
  ApplySceneVideo(topName);
}

void MoveBattleBg::ApplySceneLayerOrder() {
  SpriteRenderer* bg = vxbgSprite();
  if (!bg) return;
  int order = bg->sortingOrder();
  int layer = bg->sortingLayerID();
  for (SpriteRenderer* r : {groundBottomSprite01(), groundBottomSprite02()}) {
    if (!r) continue;
    r->set_sortingLayerID(layer);
    r->set_sortingOrder(order + 2);
  }
}

void MoveBattleBg::ApplySceneVideo(const std::string&) {}

void MoveBattleBg::OnDestroy() {}
