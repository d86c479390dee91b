/*
 * Parses a JSON skeleton document into flat arrays whose cross references are indices instead of
 * names. Parse reads the sections in dependency order (bones, regions, attachments, slots,
 * animations), so a name is looked up in an array that is already filled. A reference that does
 * not resolve throws inside Parse, and the single catch turns it, like a JSON error, into a null
 * result with a message. Lookups are linear scans returning the first match, so among duplicate
 * names the earlier entry wins.
 */
#include "engine/skeleton/SkeletonData.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FileUtil.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace engine::skeleton {

using nlohmann::json;

// The pointer leads into animations_, so it is valid only while this SkeletonData lives; whoever
// keeps it must keep the data alive too.
const Animation* SkeletonData::FindAnimation(std::string_view name) const {
  for (const Animation& a : animations_)
    if (a.name == name) return &a;
  return nullptr;
}

namespace {
template <class T>
int IndexByName(const std::vector<T>& items, std::string_view name) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].name == name) return static_cast<int>(i);
  return -1;
}

// The scene field converter takes a context, so an empty one is passed; slot and attachment
// colours thereby accept the same formats as scene fields.
Color ColorOf(const json& j) {
  SceneContext none({});
  return FieldValue<Color>::From(j, none);
}
}  // namespace

int SkeletonData::FindSlot(std::string_view name) const { return IndexByName(slots_, name); }
int SkeletonData::FindAttachment(std::string_view name) const { return IndexByName(attachments_, name); }

int SkeletonData::FindBone(std::string_view name) const {
  for (size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<SkeletonData> SkeletonData::LoadFile(const std::string& path, std::string* error) {
  auto text = fs::ReadFile(path);
  if (!text) {
    if (error) *error = "cannot read " + path;
    return nullptr;
  }
  return Parse(*text, error);
}

std::shared_ptr<SkeletonData> SkeletonData::Parse(std::string_view text, std::string* error) {
  try {
    json doc = json::parse(text);
    auto data = std::make_shared<SkeletonData>();
    const json bones = doc.value("bones", json::array());
    for (const json& b : bones) {
      BoneData bone;
      bone.name = b.at("name").get<std::string>();
      if (b.contains("parent")) {
        // Only bones already stored can be found, so naming a later bone, or the bone itself,
        // fails here. This keeps a parent's index below its child's, which UpdateWorldTransform
        // relies on.
        bone.parent = data->FindBone(b["parent"].get<std::string>());
        if (bone.parent < 0) throw std::runtime_error("bone " + bone.name + ": parent must come first");
      }
      bone.x = b.value("x", 0.0f);
      bone.y = b.value("y", 0.0f);
      bone.rotation = b.value("rotation", 0.0f);
      bone.scaleX = b.value("scaleX", 1.0f);
      bone.scaleY = b.value("scaleY", 1.0f);
      data->bones_.push_back(std::move(bone));
    }
    const json atlas = doc.value("atlas", json::object());
    data->atlasWidth_ = atlas.value("width", 0);
    data->atlasHeight_ = atlas.value("height", 0);
    // Held in a named variable because items() only refers to the object; looping over items() of
    // the temporary that value() returns could leave it dangling.
    const json regions = atlas.value("regions", json::object());
    for (const auto& [name, r] : regions.items())
      data->regions_.push_back(
          {name, r.at(0).get<float>(), r.at(1).get<float>(), r.at(2).get<float>(), r.at(3).get<float>()});
    const json attachments = doc.value("attachments", json::object());
    for (const auto& [name, a] : attachments.items()) {
      RegionAttachment att;
      att.name = name;
      std::string region = a.value("region", name);
      att.region = IndexByName(data->regions_, region);
      if (att.region < 0) throw std::runtime_error("attachment " + name + ": unknown region " + region);
      att.x = a.value("x", 0.0f);
      att.y = a.value("y", 0.0f);
      att.rotation = a.value("rotation", 0.0f);
      att.scaleX = a.value("scaleX", 1.0f);
      att.scaleY = a.value("scaleY", 1.0f);
      // Each side falls back to the region's own size: a 32 by 16 region with only width 64 given
      // makes a 64 by 16 rectangle.
      att.width = a.value("width", data->regions_[static_cast<size_t>(att.region)].width);
      att.height = a.value("height", data->regions_[static_cast<size_t>(att.region)].height);
      if (a.contains("color")) att.color = ColorOf(a["color"]);
      data->attachments_.push_back(std::move(att));
    }
    const json slots = doc.value("slots", json::array());
    for (const json& s : slots) {
      SlotData slot{s.at("name").get<std::string>(), data->FindBone(s.at("bone").get<std::string>())};
      if (slot.bone < 0) throw std::runtime_error("slot " + slot.name + ": unknown bone");
      if (s.contains("color")) slot.color = ColorOf(s["color"]);
      // A missing or null attachment leaves -1, a slot that starts out showing nothing; a name
      // that is present must resolve.
      if (s.contains("attachment") && !s["attachment"].is_null()) {
        std::string name = s["attachment"].get<std::string>();
        slot.attachment = data->FindAttachment(name);
        if (slot.attachment < 0) throw std::runtime_error("slot " + slot.name + ": unknown attachment " + name);
      }
      data->slots_.push_back(std::move(slot));
    }
    const json animations = doc.value("animations", json::object());
    for (const auto& [name, a] : animations.items()) {
      Animation anim;
      anim.name = name;
      // Collects the latest key or event time across the animation and stays 0 when there are
      // none.
      float last = 0;
      const json boneLines = a.value("bones", json::object());
      for (const auto& [boneName, t] : boneLines.items()) {
        BoneTimeline line;
        line.bone = data->FindBone(boneName);
        if (line.bone < 0) throw std::runtime_error("animation " + name + ": unknown bone " + boneName);
        for (const json& k : t.value("rotate", json::array()))
          line.rotate.push_back({k.value("time", 0.0f), k.value("angle", 0.0f)});
        for (const json& k : t.value("translate", json::array()))
          line.translate.push_back({k.value("time", 0.0f), k.value("x", 0.0f), k.value("y", 0.0f)});
        std::sort(line.rotate.begin(), line.rotate.end(), [](auto& l, auto& r) { return l.time < r.time; });
        std::sort(line.translate.begin(), line.translate.end(), [](auto& l, auto& r) { return l.time < r.time; });
        // Sorting has put the latest key at the back: rotate keys up to 1 and translate keys up to
        // 1.5 give 1.5.
        if (!line.rotate.empty()) last = std::max(last, line.rotate.back().time);
        if (!line.translate.empty()) last = std::max(last, line.translate.back().time);
        anim.timelines.push_back(std::move(line));
      }
      for (const json& e : a.value("events", json::array())) {
        anim.events.push_back({e.at("name").get<std::string>(), e.value("int", 0), e.value("time", 0.0f)});
        last = std::max(last, anim.events.back().time);
      }
      // Stable, so events that share a time keep their file order.
      std::stable_sort(anim.events.begin(), anim.events.end(), [](auto& l, auto& r) { return l.time < r.time; });
      // An explicit duration wins even when it is shorter: keys up to 1.5 with duration 1 give 1.
      anim.duration = a.value("duration", last);
      data->animations_.push_back(std::move(anim));
    }
    return data;
  } catch (const std::exception& e) {
    // The partly filled data was released when the exception left the try block, so callers get a
    // complete skeleton or null.
    if (error) *error = e.what();
    return nullptr;
  }
}

}  // namespace engine::skeleton
