/*
 * Plays one current entry per track, with queued entries chained behind it through next_ and,
 * during a blend, the replaced entry held in mixingFrom_. Update moves the times on, delivers
 * events and completions, and starts queued entries that are due. Apply changes no playback state:
 * it rebuilds the skeleton's pose from those times, so it belongs after Update. Listeners may
 * change tracks or subscriptions while being called, so Update holds its entry by shared pointer
 * and checks that the track still has it.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

namespace engine::skeleton {

float TrackEntry::AnimationTime() const {
  float d = animation_->duration;
  // Also keeps fmod from dividing by zero. Otherwise a looping entry wraps (time 2.5 of a 1 second
  // animation gives 0.5) and a plain one holds its last pose.
  if (d <= 0) return 0;
  if (loop_) return std::fmod(time_, d);
  return time_ < d ? time_ : d;
}

std::shared_ptr<TrackEntry> AnimationState::NewEntry(int track, std::string_view name, bool loop) {
  const Animation* anim = data_->FindAnimation(name);
  if (!anim || track < 0) return nullptr;
  // The track list grows only once the animation is found, so callers can index tracks_ with track
  // whenever the result is not null.
  if (tracks_.size() <= static_cast<size_t>(track)) tracks_.resize(static_cast<size_t>(track) + 1);
  return std::make_shared<TrackEntry>(anim, loop);
}

// entry replaces the track's current one, which blends out over their mix.
void AnimationState::Begin(size_t track, std::shared_ptr<TrackEntry> entry) {
  std::shared_ptr<TrackEntry> old = std::move(tracks_[track]);
  if (old) {
    // Drops everything queued behind the old entry. When Update starts a queued entry it holds its
    // own reference, so that entry survives this reset.
    old->next_.reset();
    entry->mixDuration = MixFor(old->animation(), entry->animation());
    if (entry->mixDuration > 0) {
      old->mixingFrom_.reset();  // one level of blending
      entry->mixingFrom_ = std::move(old);
    }
  }
  tracks_[track] = std::move(entry);
}

TrackEntry* AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
  auto entry = NewEntry(track, name, loop);
  if (!entry) return nullptr;
  TrackEntry* raw = entry.get();
  Begin(static_cast<size_t>(track), std::move(entry));
  return raw;
}

TrackEntry* AnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
  auto entry = NewEntry(track, name, loop);
  if (!entry) return nullptr;
  TrackEntry* last = tracks_[static_cast<size_t>(track)].get();
  if (!last) {
    TrackEntry* raw = entry.get();
    Begin(static_cast<size_t>(track), std::move(entry));
    return raw;
  }
  while (last->next_) last = last->next_.get();
  // The delay is stored relative to the last entry's start. After a 2 second animation, 0 becomes
  // 2 and -0.25 becomes 1.75; a looping entry counts as ended after one pass.
  if (delay <= 0) delay += last->animation().duration;
  entry->delay_ = delay < 0 ? 0 : delay;
  last->next_ = std::move(entry);
  return last->next_.get();
}

void AnimationState::SetMix(std::string_view from, std::string_view to, float duration) {
  // The pair is ordered, so the way back needs its own entry. A duration of 0 switches without a
  // blend.
  mixes_[{std::string(from), std::string(to)}] = duration < 0 ? 0 : duration;
}

float AnimationState::MixFor(const Animation& from, const Animation& to) const {
  auto it = mixes_.find(std::pair<std::string, std::string>(from.name, to.name));
  return it == mixes_.end() ? defaultMix : it->second;
}

std::shared_ptr<TrackEntry> AnimationState::Current(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<size_t>(track)];
}

void AnimationState::ClearTrack(int track) {
  // Empties the slot without erasing it, so the other tracks keep their indices; queued and
  // blending entries go with it.
  if (track >= 0 && static_cast<size_t>(track) < tracks_.size()) tracks_[static_cast<size_t>(track)].reset();
}

TrackEntry* AnimationState::GetCurrent(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<size_t>(track)].get();
}

int AnimationState::AddEventListener(EventListener listener) {
  listeners_.push_back({nextListener_, std::move(listener), false});
  return nextListener_++;
}

bool AnimationState::RemoveLastEventListener() {
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
    if (!it->removed) {
      RemoveEventListener(it->id);
      return true;
    }
  return false;
}

void AnimationState::RemoveEventListener(int id) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
    if (it->id == id && !it->removed) {
      // While events are delivered the listener is only marked: it may be the
      // one running, and the indices must stay valid.
      if (dispatching_)
        it->removed = true;
      else
        listeners_.erase(it);
      return;
    }
}

size_t AnimationState::eventListenerCount() const {
  size_t n = 0;
  for (const Listener& l : listeners_) n += l.removed ? 0 : 1;
  return n;
}

void AnimationState::Fire(TrackEntry& entry, const EventData& e) {
  // Listeners added during delivery wait for the next event; nothing is copied.
  ++dispatching_;
  // The count is fixed up front, which leaves out listeners added by a callback.
  size_t count = listeners_.size();
  for (size_t i = 0; i < count; ++i)
    if (!listeners_[i].removed) listeners_[i].fn(entry, e);
  // dispatching_ is a depth, since a listener may cause another delivery; marked listeners are
  // erased only when the outermost one ends.
  if (--dispatching_ == 0) std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
}

void AnimationState::FireEvents(TrackEntry& entry, float from, float to, bool includeEnd) {
  // The half-open range fires an event on a step boundary once: a step ending at 0.5 leaves it to
  // the step that starts there.
  for (const EventData& e : entry.animation().events)
    if (e.time >= from && (e.time < to || (includeEnd && e.time == to))) Fire(entry, e);
}

// Events fire in [from, to) of the animation's time; an event at the very end
// fires with the completion.
void AnimationState::AdvanceEntry(size_t i, float dt) {
  TrackEntry* entry = tracks_[i].get();
  // Tells whether a callback has replaced or cleared this entry, in which case the rest of the
  // step is abandoned.
  auto still = [&] { return tracks_[i].get() == entry; };
  float d = entry->animation().duration;
  float before = entry->time_;
  float after = before + dt;
  entry->time_ = after;
  if (entry->loop_ && d > 0) {
    float pos = before;
    // Handles each pass the step touches. With duration 1, going from 0.8 to 2.3 fires 0.8 to 1,
    // completes, fires 0 to 1, completes, then fires 0 to 0.3.
    while (pos < after && still()) {
      float loopStart = std::floor(pos / d) * d;
      float loopEnd = loopStart + d;
      if (after >= loopEnd) {
        FireEvents(*entry, pos - loopStart, d, true);
        if (still() && entry->Complete) entry->Complete(*entry);
        pos = loopEnd;
      } else {
        FireEvents(*entry, pos - loopStart, after - loopStart, false);
        pos = after;
      }
    }
    return;
  }
  // Once the end has been passed, a held entry fires no more events, and completedOnce_ keeps its
  // completion from repeating.
  if (before < d) FireEvents(*entry, before, after < d ? after : d, after >= d);
  if (still() && after >= d && !entry->completedOnce_) {
    entry->completedOnce_ = true;
    if (entry->Complete) entry->Complete(*entry);
  }
}

void AnimationState::Update(float dt) {
  if (dt <= 0) return;
  // The size is read again on each round because a listener may add tracks and so reallocate
  // tracks_.
  for (size_t i = 0; i < tracks_.size(); ++i) {
    std::shared_ptr<TrackEntry> entry = tracks_[i];
    if (!entry) continue;
    float edt = dt * entry->timeScale;
    if (edt > 0) AdvanceEntry(i, edt);
    if (tracks_[i] != entry) continue;  // a listener changed the track
    if (TrackEntry* from = entry->mixingFrom_.get()) {
      // The outgoing entry only has its time moved on, so it fires no events or completions while
      // it fades. The mix itself runs on dt, unaffected by either time scale.
      from->time_ += dt * from->timeScale;
      entry->mixTime_ += dt;
      if (entry->mixTime_ >= entry->mixDuration) entry->mixingFrom_.reset();
    }
    if (entry->next_ && entry->time_ >= entry->next_->delay_) {
      std::shared_ptr<TrackEntry> next = entry->next_;
      // The time past the start point carries over.
      next->time_ = entry->time_ - next->delay_;
      next->mixTime_ = next->time_;
      Begin(i, next);
      // The carried-over time may already cover the whole mix, and then the old entry is dropped
      // at once.
      if (next->mixingFrom_ && next->mixTime_ >= next->mixDuration) next->mixingFrom_.reset();
    }
  }
}

namespace {
template <class Key>
size_t KeyBefore(const std::vector<Key>& keys, float t) {
  // Finds the last key at or before t, or key 0 when t precedes them all. Keys must be sorted by
  // time.
  size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
  return i;
}
}  // namespace

namespace {
// Moves bones toward entry's pose by alpha (1: exactly the pose).
void ApplyEntry(const TrackEntry& entry, Skeleton& skeleton, float alpha) {
  auto& bones = skeleton.bones();
  const auto& setup = skeleton.data().bones();
  float t = entry.AnimationTime();
  for (const BoneTimeline& line : entry.animation().timelines) {
    Bone& bone = bones[static_cast<size_t>(line.bone)];
    const BoneData& base = setup[static_cast<size_t>(line.bone)];
    if (!line.rotate.empty()) {
      size_t k = KeyBefore(line.rotate, t);
      const RotateKey& a = line.rotate[k];
      float angle = a.angle;
      // Before the first key and after the last the value is held; in between it is linear. Angles
      // 10 at time 0 and 30 at time 1 give 15 at 0.25.
      if (k + 1 < line.rotate.size() && t > a.time) {
        const RotateKey& b = line.rotate[k + 1];
        angle = a.angle + (b.angle - a.angle) * (t - a.time) / (b.time - a.time);
      }
      // Key values are offsets from the setup pose. From rotation 10, with setup 10, angle 40 and
      // alpha 0.25, the bone moves a quarter of the way to 50 and ends at 20.
      bone.rotation += (base.rotation + angle - bone.rotation) * alpha;
    }
    if (!line.translate.empty()) {
      size_t k = KeyBefore(line.translate, t);
      const TranslateKey& a = line.translate[k];
      float x = a.x, y = a.y;
      if (k + 1 < line.translate.size() && t > a.time) {
        const TranslateKey& b = line.translate[k + 1];
        float f = (t - a.time) / (b.time - a.time);
        x = a.x + (b.x - a.x) * f;
        y = a.y + (b.y - a.y) * f;
      }
      bone.x += (base.x + x - bone.x) * alpha;
      bone.y += (base.y + y - bone.y) * alpha;
    }
  }
}
}  // namespace

void AnimationState::Apply(Skeleton& skeleton) const {
  // Starting from the setup pose keeps results from piling up between calls and restores bones
  // that no timeline drives any more.
  skeleton.SetBonesToSetupPose();
  for (const auto& entryPtr : tracks_) {
    if (!entryPtr) continue;
    float alpha = 1;
    if (const TrackEntry* from = entryPtr->mixingFrom_.get()) {
      // The outgoing pose goes on in full and the new entry then pulls the bones away from it: 0.1
      // into a 0.4 mix, alpha is 0.25. Tracks apply in index order, so a later one overrides the
      // bones it shares with earlier ones.
      ApplyEntry(*from, skeleton, 1);
      alpha = entryPtr->mixDuration > 0 ? std::min(entryPtr->mixTime_ / entryPtr->mixDuration, 1.0f) : 1;
    }
    ApplyEntry(*entryPtr, skeleton, alpha);
  }
}

}  // namespace engine::skeleton
