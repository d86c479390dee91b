#pragma once
// Layout rebuilds: every layout provider below a rectangle computes its sizes
// (children first), then every layout controller applies them (parents
// first), horizontally for the whole tree and then vertically.

namespace engine {

class RectTransform;

class LayoutRebuilder {
 public:
  // Runs the whole rebuild of rt's subtree now.
  static void ForceRebuildLayoutImmediate(RectTransform* rt);
  // Queues a rebuild for the next UI update, from the outermost rectangle
  // whose layout depends on rt (through parents that drive their children).
  // Nothing is queued when no layout controller is involved.
  static void MarkLayoutForRebuild(RectTransform* rt);
};

}  // namespace engine
