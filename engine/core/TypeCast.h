#pragma once
// TypeCast: dynamic_cast for hot lookups (components by type, interfaces of
// components). The first cast of each dynamic type to T walks the RTTI once;
// the answer (no, or the pointer offset, fixed for a given complete type) is
// then found by the type's id.

#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace engine {

template <class T, class From>
T* TypeCast(From* p) {
  if (!p) return nullptr;
  struct Answer {
    bool hit;
    std::ptrdiff_t offset;
  };
  thread_local std::unordered_map<const std::type_info*, Answer> answers;
  const std::type_info* id = &typeid(*p);
  auto it = answers.find(id);
  if (it == answers.end()) {
    T* t = dynamic_cast<T*>(p);
    Answer a{t != nullptr, t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(p) : 0};
    it = answers.emplace(id, a).first;
  }
  if (!it->second.hit) return nullptr;
  using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + it->second.offset);
}

}  // namespace engine
