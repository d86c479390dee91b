#include "engine/tween/TweenSequence.h"

#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace engine {

struct TweenSequence::Data {
  struct Entry {
    float start = 0;
    std::shared_ptr<TweenState> tween;  // or a callback
    std::function<void()> callback;
    bool called = false;
  };
  std::vector<Entry> entries;
  float end = 0;        // where the next Append goes
  float lastStart = 0;  // where a Join goes
  int loop = 0;         // the loop last applied
  float time = 0;       // the time last applied, inside that loop

  static float SpanOf(const TweenState& s) {
    if (s.loops < 0) return std::numeric_limits<float>::infinity();
    return s.delay + s.duration * static_cast<float>(s.loops);
  }

  // Back to the start: tweens show their start values again, last placed
  // first; callbacks run again in a new loop.
  void Rewind(bool newLoop) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (newLoop) it->called = false;
      TweenState* s = it->tween.get();
      if (!s) continue;
      if (s->started && s->apply) s->apply(Easing::Evaluate(s->ease, 0), 0);
      s->elapsed = 0;
      s->delayElapsed = 0;
      s->finished = false;
      s->playing = true;
    }
  }

  // Shows time t of loop atLoop. Tweens only run forward, so going back (a new
  // loop, or the way back of a yoyo) rewinds and runs forward to t.
  void ApplyAt(float t, int atLoop) {
    if (atLoop != loop || t < time) Rewind(atLoop != loop);
    loop = atLoop;
    time = t;
    for (size_t i = 0; i < entries.size(); ++i) {
      Entry& e = entries[i];
      if (t < e.start) continue;
      if (e.callback) {
        if (!e.called) {
          e.called = true;
          auto fn = e.callback;  // may append to this sequence
          fn();
        }
        continue;
      }
      TweenState& s = *e.tween;
      float local = std::min(t - e.start, SpanOf(s));
      float dt = local - (s.delayElapsed + s.elapsed);
      // A zero-length tween still starts and completes once it is reached.
      if (dt > 0 || (!s.started && local >= 0)) TweenManager::Advance(s, std::max(dt, 0.0f));
    }
  }
};

TweenSequence TweenSequence::Create() {
  auto data = std::make_shared<Data>();
  auto state = std::make_shared<TweenState>();
  state->ease = Ease::Linear;
  std::weak_ptr<Data> weak = data;
  TweenState* self = state.get();
  state->apply = [weak, self](float eased, int) {
    auto d = weak.lock();
    if (!d) return;
    int loop = 0;
    if (self->duration > 0) {
      loop = static_cast<int>(self->elapsed / self->duration);
      if (self->loops > 0) loop = std::min(loop, self->loops - 1);
    }
    d->ApplyAt(eased * self->duration, loop);
  };
  // The state owns the entries; the handle only points at them.
  state->begin = [data](bool) { (void)data; };
  return TweenSequence(TweenManager::Current().Add(std::move(state)), std::move(data));
}

void TweenSequence::Place(float at, const Tween& tween) {
  if (!data_ || !tween.state() || tween.state()->stopped) return;
  // The sequence drives a copy; the original leaves the manager.
  auto copy = std::make_shared<TweenState>(*tween.state());
  copy->autoKill = false;
  tween.state()->stopped = true;
  float span = Data::SpanOf(*copy);
  data_->entries.push_back({at, std::move(copy), nullptr, false});
  data_->lastStart = at;
  data_->end = std::max(data_->end, at + (std::isinf(span) ? 0 : span));
  if (state()) state()->duration = data_->end;
}

TweenSequence& TweenSequence::Append(const Tween& tween) {
  if (data_) Place(data_->end, tween);
  return *this;
}

TweenSequence& TweenSequence::Join(const Tween& tween) {
  if (data_) Place(data_->lastStart, tween);
  return *this;
}

TweenSequence& TweenSequence::Insert(float at, const Tween& tween) {
  Place(std::max(at, 0.0f), tween);
  return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
  if (data_ && seconds > 0) {
    data_->end += seconds;
    if (state()) state()->duration = data_->end;
  }
  return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> fn) {
  if (data_ && fn) data_->entries.push_back({data_->end, nullptr, std::move(fn), false});
  return *this;
}

float TweenSequence::length() const { return data_ ? data_->end : 0; }

}  // namespace engine
