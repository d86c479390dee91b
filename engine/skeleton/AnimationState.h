#pragma once
// AnimationState: tracks of animations applied to a skeleton. Each Update
// advances every track, fires the events it passed and the completions it
// reached, to every subscribed listener in subscription order.

#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/TrackEntry.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace engine::skeleton {

class AnimationState {
 public:
  using EventListener = std::function<void(TrackEntry&, const EventData&)>;

  explicit AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

  // Null when the skeleton has no animation of that name (the track is kept).
  // The entry it replaces blends out over the mix time of the two.
  TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
  // Queues an animation after the track's last entry: delay seconds after
  // that one starts, or (delay <= 0) when it ends, plus delay. Starts at once
  // on an empty track. Null for an unknown animation.
  TrackEntry* AddAnimation(int track, std::string_view name, bool loop, float delay);
  // Blend time when to replaces from (defaultMix for pairs not set).
  void SetMix(std::string_view from, std::string_view to, float duration);
  float MixFor(const Animation& from, const Animation& to) const;
  float defaultMix = 0;
  // The playing entry of a track, shared.
  std::shared_ptr<TrackEntry> Current(int track) const;
  void ClearTrack(int track);
  void ClearTracks() { tracks_.clear(); }
  TrackEntry* GetCurrent(int track) const;

  void Update(float dt);
  void Apply(Skeleton& skeleton) const;

  // Returns the subscription's id; the same function may be subscribed twice.
  int AddEventListener(EventListener listener);
  // Removes the latest subscription still present (false when none is left).
  bool RemoveLastEventListener();
  void RemoveEventListener(int id);
  size_t eventListenerCount() const;

 private:
  void FireEvents(TrackEntry& entry, float from, float to, bool includeEnd);
  void AdvanceEntry(size_t track, float dt);
  std::shared_ptr<TrackEntry> NewEntry(int track, std::string_view name, bool loop);
  void Begin(size_t track, std::shared_ptr<TrackEntry> entry);
  void Fire(TrackEntry& entry, const EventData& e);

  std::shared_ptr<const SkeletonData> data_;
  std::vector<std::shared_ptr<TrackEntry>> tracks_;
  std::map<std::pair<std::string, std::string>, float, std::less<>> mixes_;
  struct Listener {
    int id;
    EventListener fn;
    bool removed;
  };
  std::deque<Listener> listeners_;  // adding keeps the running listener in place
  int nextListener_ = 1;
  int dispatching_ = 0;
};

}  // namespace engine::skeleton
