#pragma once
// ScriptArray: an array native code hands to scripts as an array handle rather
// than a table, so every element keeps its slot (a nil one included) and the
// length is the length native code gave. Scripts see
//   arr.Length, #arr      the number of elements
//   arr[i]                element i, counted from 1 like a table (nil outside 1..Length)
//   arr:ToTable()         a fresh table with elements 1..Length
// A binding returns a ScriptArray (or std::optional of one: nil when absent);
// a ScriptValue carries one as std::make_shared<ScriptArray>(...).

#include "engine/script/ScriptValue.h"

#include <cstddef>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::script {

class ScriptArray {
 public:
  ScriptArray() = default;
  explicit ScriptArray(std::vector<ScriptValue> items) : items_(std::move(items)) {}
  // Any range of what a ScriptValue can hold (engine object pointers, numbers,
  // strings...): a vector, a span.
  template <std::ranges::input_range R>
  requires(!std::is_same_v<std::remove_cvref_t<R>, std::vector<ScriptValue>> &&
           std::is_constructible_v<ScriptValue,
                                   std::ranges::range_reference_t<const R>>) explicit ScriptArray(const R& items)
      : items_(std::ranges::begin(items), std::ranges::end(items)) {}

  size_t size() const { return items_.size(); }
  const std::vector<ScriptValue>& items() const { return items_; }
  // Element i counted from 1; nil outside 1..size() and for a fraction.
  ScriptValue At(double i) const;

 private:
  std::vector<ScriptValue> items_;
};

}  // namespace engine::script
