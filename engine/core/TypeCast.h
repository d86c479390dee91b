#pragma once
// TypeCast: dynamic_cast for hot lookups (components by type, interfaces of
// components). The first cast of each dynamic type to T walks the RTTI once;
// the answer (no, or the pointer offset, fixed for a given complete type) is
// then found by the type's id.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

template <class T, class From>
T* TypeCast(From* p) {
  if (!p) return nullptr;
  struct Answer {
    const std::type_info* id;
    bool hit;
    std::ptrdiff_t offset;
  };
  // Plain arrays: nothing to destroy, so casts stay valid while statics are
  // torn down at exit. A full table falls back to dynamic_cast.
  constexpr size_t kSlots = 64;
  thread_local Answer answers[kSlots];
  // Lookups come in runs of one type; the last answer is checked first.
  thread_local Answer last;
  const std::type_info* id = &typeid(*p);
  if (id != last.id) {
    size_t start = (reinterpret_cast<uintptr_t>(id) >> 4) % kSlots;
    Answer* found = nullptr;
    for (size_t i = 0; i < kSlots && !found; ++i) {
      Answer& a = answers[(start + i) % kSlots];
      if (a.id == id) {
        found = &a;
      } else if (!a.id) {
        T* t = dynamic_cast<T*>(p);
        a = {id, t != nullptr, t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(p) : 0};
        found = &a;
      }
    }
    if (!found) return dynamic_cast<T*>(p);
    last = *found;
  }
  if (!last.hit) return nullptr;
  using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + last.offset);
}

}  // namespace engine
