#pragma once
// Pool<T>: a process-wide free list of one pooled type. Get takes the last one
// put back (or makes one), Put appends. No capacity limit, never shrinks, no
// clearing on Put. Main thread only.

#include <cstddef>
#include <memory>
#include <vector>

namespace LuaFramework {

template <class T>
class Pool {
 public:
  static std::unique_ptr<T> Get() {
    auto& list = List();
    if (list.empty()) return std::make_unique<T>();
    std::unique_ptr<T> t = std::move(list.back());
    list.pop_back();
    return t;
  }
  static void Put(std::unique_ptr<T> t) { List().push_back(std::move(t)); }
  // How many are waiting to be taken again.
  static size_t Size() { return List().size(); }

 private:
  static std::vector<std::unique_ptr<T>>& List() {
    static std::vector<std::unique_ptr<T>> list;
    return list;
  }
};

}  // namespace LuaFramework
