/*
 * Exposes SkeletonAnimation to scripts together with its animation state and track entries. The
 * state property hands out a handle that looks the component up again on each call, so a handle
 * kept too long raises an error. Starting or queueing an animation returns a shared track entry,
 * which the script can adjust or watch for completion. Slots and attachments are addressed by
 * name, and an unknown name raises an exception.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/script/bind/ScriptEvent.h"
#include "engine/skeleton/SkeletonAnimation.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace engine::script {
namespace {

using skeleton::AnimationState;
using skeleton::SkeletonAnimation;
using skeleton::TrackEntry;
using EntryPtr = std::shared_ptr<TrackEntry>;

// The animation state of a skeleton component, reached through the component
// on every call (the state goes with it).
struct StateHandle {
  // A script may keep the handle after the component is destroyed, so the owner is held as a Ref
  // that Get tests for null each time.
  Ref<SkeletonAnimation> owner;
  AnimationState& Get() const {
    SkeletonAnimation* a = owner.get();
    if (!a) throw std::runtime_error("AnimationState: the skeleton has been destroyed");
    // A living component can still have no state, so this case has its own message, apart from
    // that of a destroyed one.
    if (!a->state()) throw std::runtime_error("AnimationState: the skeleton has no data");
    return *a->state();
  }
};

// The shared entry of raw on track (the playing one or one queued after it).
EntryPtr Shared(const AnimationState& state, int track, const TrackEntry* raw) {
  // SetAnimation and AddAnimation return a raw pointer, while scripts need shared ownership, so
  // the chain is walked from the current entry until the address matches. With A playing and B and
  // C queued, a pointer to C is found at the third entry. An empty track, or a pointer that is not
  // in the chain, gives nullptr.
  for (EntryPtr e = state.Current(track); e; e = e->next())
    if (e.get() == raw) return e;
  return nullptr;
}

int SlotIndex(const SkeletonAnimation& a, std::string_view slot) {
  if (!a.skeleton()) throw std::runtime_error("SkeletonAnimation: the skeleton has no data");
  // FindSlot reports a missing name as a negative number. That becomes an exception here, so a
  // returned index is never negative and callers can cast it to size_t. The index comes from the
  // skeleton's data but is used on the skeleton's own slots, so both lists must keep the same
  // order.
  int i = a.skeleton()->data().FindSlot(slot);
  if (i < 0) throw std::invalid_argument("SkeletonAnimation: no slot named " + std::string(slot));
  return i;
}

void BindState(ScriptVM& vm) {
  // Every method goes through Get, so each of them can throw its two errors. Writing defaultMix
  // turns a negative value into 0, so -0.5 reads back as 0, while SetMix passes its duration on
  // unchanged.
  vm.Class<StateHandle>("Engine.AnimationState")
      .Doc("The animation tracks of a skeleton.")
      .Method("SetAnimation",
              [](const StateHandle& h, int track, std::string_view name, std::optional<bool> loop) {
                AnimationState& s = h.Get();
                // SetAnimation is evaluated as an argument, so the track already holds the new
                // entry when Shared starts to search it. A loop left out counts as false.
                return Shared(s, track, s.SetAnimation(track, name, loop.value_or(false)));
              })
      .Method("AddAnimation",
              [](const StateHandle& h, int track, std::string_view name, std::optional<bool> loop,
                 std::optional<float> delay) {
                AnimationState& s = h.Get();
                // With both optional arguments left out, loop is false and the delay is 0.
                return Shared(s, track, s.AddAnimation(track, name, loop.value_or(false), delay.value_or(0)));
              })
      .Method("GetCurrent", [](const StateHandle& h, int track) { return h.Get().Current(track); })
      .Method("ClearTrack", [](const StateHandle& h, int track) { h.Get().ClearTrack(track); })
      .Method("ClearTracks", [](const StateHandle& h) { h.Get().ClearTracks(); })
      .Method("SetMix", [](const StateHandle& h, std::string_view from, std::string_view to,
                           float duration) { h.Get().SetMix(from, to, duration); })
      .Property(
          "defaultMix", [](const StateHandle& h) { return h.Get().defaultMix; },
          [](const StateHandle& h, float v) { h.Get().defaultMix = v < 0 ? 0 : v; })
      // fn(animationName, eventName, intValue); returns the id RemoveEventListener takes.
      .Method("AddEventListener",
              [](const StateHandle& h, std::shared_ptr<ScriptFunction> fn) {
                // Checked here so that a missing function fails at registration, not later when an
                // event fires.
                if (!fn) throw std::invalid_argument("AnimationState.AddEventListener: a handler must be a function");
                // The function is moved into the handler and the listener copies the handler, so
                // nothing in the listener refers to this call's locals once it has returned.
                ScriptHandler handler{std::move(fn), ScriptValue(), "AnimationState event"};
                return h.Get().AddEventListener([handler](TrackEntry& entry, const skeleton::EventData& e) {
                  handler(entry.animation().name, e.name, e.intValue);
                });
              })
      .Method("RemoveEventListener", [](const StateHandle& h, int id) { h.Get().RemoveEventListener(id); })
      .Property("eventListenerCount", [](const StateHandle& h) { return h.Get().eventListenerCount(); });
}

void BindEntry(ScriptVM& vm) {
  // loop and trackTime are written through setters, timeScale and mixDuration directly as fields,
  // and the remaining properties are read-only. next returns a shared entry, so a script can
  // follow the queue until it gets an empty one.
  vm.Class<TrackEntry>("Engine.TrackEntry")
      .Doc("One animation playing or queued on a track.")
      .Property("animationName", [](const TrackEntry& e) { return e.animation().name; })
      .Property("duration", [](const TrackEntry& e) { return e.animation().duration; })
      .Property("loop", &TrackEntry::loop, &TrackEntry::set_loop)
      .Property("trackTime", &TrackEntry::trackTime, &TrackEntry::set_trackTime)
      .Property("animationTime", &TrackEntry::AnimationTime)
      .Field("timeScale", &TrackEntry::timeScale)
      .Field("mixDuration", &TrackEntry::mixDuration)
      .Property("mixTime", &TrackEntry::mixTime)
      .Property("delay", &TrackEntry::delay)
      .Property("isComplete", &TrackEntry::IsComplete)
      .Property("next", [](const TrackEntry& e) { return e.next(); })
      // fn(entry) each time the entry reaches its end.
      .Method("OnComplete", [](const EntryPtr& e, std::shared_ptr<ScriptFunction> fn) {
        // An entry has one completion handler: a second call replaces the first, and a null
        // function removes it.
        if (!fn) {
          e->Complete = nullptr;
          return;
        }
        ScriptHandler handler{std::move(fn), ScriptValue(), "TrackEntry.OnComplete"};
        // Complete is stored in the entry itself. Capturing the shared pointer would make the
        // entry own itself, and it would not be freed while the handler stays set; a weak pointer
        // avoids that cycle.
        std::weak_ptr<TrackEntry> weak = e;
        e->Complete = [handler, weak](TrackEntry&) {
          // The script receives the entry as a shared object, so the weak pointer is locked first;
          // if no owner is left, the handler is not called.
          if (auto self = weak.lock()) handler(ScriptValue(NativeObject{self, typeid(TrackEntry)}));
        };
      });
}

}  // namespace

void BindSkeletonAnimation(ScriptVM& vm) {
  // Registers the classes of the objects that the component's state property and the state's
  // methods hand out.
  BindState(vm);
  BindEntry(vm);
  using A = SkeletonAnimation;
  // Each read of state makes a new StateHandle, but all handles of one component lead to the same
  // tracks. The handle holds just the Ref, so keeping it does not keep a copy of the state.
  vm.Class<A>("Engine.SkeletonAnimation")
      .Doc("An animated skeleton, drawn through its object's mesh renderer.")
      .Base<Behaviour>()
      .Property("AnimationName", &A::AnimationName, &A::set_AnimationName)
      .Doc("The animation of track 0; setting it starts that one.")
      .Field("timeScale", &A::timeScale)
      .Field("loop", &A::loop)
      .Field("scale", &A::scale)
      .Field("startingAnimation", &A::startingAnimation)
      .Property("color", &A::color, &A::set_color)
      .Property("alpha", &A::alpha, &A::set_alpha)
      .Doc("Fades the whole skeleton.")
      .Property("valid", &A::valid)
      .Property("state", [](A& a) { return std::make_shared<StateHandle>(StateHandle{Ref<A>(&a)}); })
      .Method("GetSlotColor",
              [](const A& a, std::string_view slot) {
                // The colour is returned as a copy; changing it has no effect on the slot until it
                // is passed to SetSlotColor.
                return a.skeleton()->slots()[static_cast<size_t>(SlotIndex(a, slot))].color;
              })
      .Method("SetSlotColor", [](A& a, std::string_view slot,
                                 Color c) { a.skeleton()->slots()[static_cast<size_t>(SlotIndex(a, slot))].color = c; })
      // The attachment a slot shows, by name; nil shows none.
      .Method("SetAttachment", [](A& a, std::string_view slot, std::optional<std::string> attachment) {
        // Both names are resolved before the slot is written, so an unknown slot or attachment
        // throws and leaves the slot as it was.
        int i = SlotIndex(a, slot);
        // -1 marks a slot without an attachment and is kept when the argument is absent. A name
        // that is given but not found throws instead, so a misspelt name does not empty the slot.
        int att = -1;
        if (attachment) {
          att = a.skeleton()->data().FindAttachment(*attachment);
          if (att < 0) throw std::invalid_argument("SkeletonAnimation: no attachment named " + *attachment);
        }
        a.skeleton()->slots()[static_cast<size_t>(i)].attachment = att;
      });
}

}  // namespace engine::script
