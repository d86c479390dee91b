/*
 * Measures content on demand instead of waiting for the next layout pass. The two component
 * lookups are cached and retried while they are empty.
 */
#include "game/ui/components/ContentImmediate.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"

engine::RectTransform* ContentImmediate::rectTransform() {
  if (!m_RectTransform) m_RectTransform = engine::EnsureRectTransform(gameObject());
  return m_RectTransform.get();
}

engine::ContentSizeFitter* ContentImmediate::contentSizeFitter() {
  if (!m_ContentSizeFitter && gameObject())
    m_ContentSizeFitter = gameObject()->GetComponent<engine::ContentSizeFitter>();
  return m_ContentSizeFitter.get();
}

engine::Vector2 ContentImmediate::GetContentSize() {
  engine::RectTransform* rt = rectTransform();
  if (!rt) return {};
  // Must come before the size queries, which would otherwise read values from before the latest
  // content change.
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  engine::ContentSizeFitter* fitter = contentSizeFitter();
  using Fit = engine::ContentSizeFitter::FitMode;
  // Axis 0 is horizontal, 1 vertical. With a fitter set to MinSize across and Unconstrained down,
  // the result is minimum width and preferred height; without a fitter both are preferred.
  auto axis = [&](int a) {
    Fit mode = !fitter ? Fit::Unconstrained : a == 0 ? fitter->horizontalFit() : fitter->verticalFit();
    return mode == Fit::MinSize ? engine::LayoutUtility::GetMinSize(rt, a)
                                : engine::LayoutUtility::GetPreferredSize(rt, a);
  };
  return {axis(0), axis(1)};
}

engine::Vector2 ContentImmediate::SizeOf(engine::Transform* tr) {
  if (!tr) return {};
  auto* c = tr->gameObject()->GetComponent<ContentImmediate>();
  if (!c) c = tr->gameObject()->AddComponent<ContentImmediate>();
  return c->GetContentSize();
}
