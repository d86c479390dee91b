#pragma once
// SkeletonData: the shared, read-only description of a skeleton: bones in
// parent-first order, slots, and animations made of bone key frames and
// events. Read from a JSON file:
//
//   {"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 1, "rotation": 0}],
//    "slots": [{"name": "hand", "bone": "arm"}],
//    "animations": {"wave": {"duration": 1.5,
//        "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}],
//                          "translate": [{"time": 0, "x": 0, "y": 0}]}},
//        "events": [{"time": 0.5, "name": "hit", "int": 3}]}}}
//
// An animation without "duration" lasts until its last key or event. What is
// drawn: each slot (in slot order, the draw order) shows its attachment, a
// rectangle of an atlas region placed on the slot's bone, tinted by the slot's
// colour ("#RRGGBBAA" or [r, g, b, a]):
//
//   "slots": [{"name": "hand", "bone": "arm", "attachment": "hand", "color": "#FFFFFFFF"}],
//   "attachments": {"hand": {"region": "hand", "x": 0, "y": 0, "rotation": 0, "width": 32, "height": 32}},
//   "atlas": {"width": 64, "height": 64, "regions": {"hand": [0, 0, 32, 32]}}
//
// Region rectangles are texture pixels from the bottom-left corner, as sprite
// rectangles are; an attachment names its region like itself unless "region"
// says otherwise.

#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "engine/core/Color.h"

namespace engine::skeleton {

struct BoneData {
  std::string name;
  int parent = -1;  // index of an earlier bone, -1 for a root
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SlotData {
  std::string name;
  int bone = 0;
  Color color = Color::white();
  int attachment = -1;  // index into the attachments, -1 for none
};

struct AtlasRegion {
  std::string name;
  float x = 0, y = 0, width = 0, height = 0;  // texture pixels from the bottom-left
};

// A rectangle of an atlas region, centred at (x, y) in its bone's space.
struct RegionAttachment {
  std::string name;
  int region = -1;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
  Color color = Color::white();
};

struct EventData {
  std::string name;
  int intValue = 0;
  float time = 0;
};

struct RotateKey {
  float time = 0;
  float angle = 0;
};
struct TranslateKey {
  float time = 0;
  float x = 0, y = 0;
};

struct BoneTimeline {
  int bone = 0;
  std::vector<RotateKey> rotate;        // by time
  std::vector<TranslateKey> translate;  // by time
};

struct Animation {
  std::string name;
  float duration = 0;
  std::vector<BoneTimeline> timelines;
  std::vector<EventData> events;  // by time
};

class SkeletonData {
 public:
  // Null with the reason in error when the file is missing or malformed.
  static std::shared_ptr<SkeletonData> LoadFile(const std::string& path, std::string* error = nullptr);
  static std::shared_ptr<SkeletonData> Parse(std::string_view json, std::string* error = nullptr);

  const std::vector<BoneData>& bones() const { return bones_; }
  const std::vector<SlotData>& slots() const { return slots_; }
  const std::vector<Animation>& animations() const { return animations_; }
  const std::vector<RegionAttachment>& attachments() const { return attachments_; }
  const std::vector<AtlasRegion>& regions() const { return regions_; }
  // The atlas page's size in pixels (0 without an atlas).
  int atlasWidth() const { return atlasWidth_; }
  int atlasHeight() const { return atlasHeight_; }
  const Animation* FindAnimation(std::string_view name) const;
  int FindBone(std::string_view name) const;
  int FindSlot(std::string_view name) const;
  int FindAttachment(std::string_view name) const;

 private:
  std::vector<BoneData> bones_;
  std::vector<SlotData> slots_;
  std::vector<Animation> animations_;
  std::vector<RegionAttachment> attachments_;
  std::vector<AtlasRegion> regions_;
  int atlasWidth_ = 0, atlasHeight_ = 0;
};

}  // namespace engine::skeleton
