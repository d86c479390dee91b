#pragma once
// A hash map that iterates in insertion order and reuses the slot of the most
// recently removed key for the next new key, as the stream's reference
// collection does. It also keeps that collection's two counters, because the
// stream stores them: the version (one more for every change) and the bucket
// count (grown through the same prime sequence). A dictionary built or changed
// through this class therefore saves as the same bytes the reference
// collection would save after the same operations.
//
// Iteration yields const std::pair<K, V>&; values change through Set or Find.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::nrbf {

namespace detail {
// The bucket count the reference collection picks for at least min slots.
int32_t HashPrime(int32_t min);
// The bucket count after growing from oldSize.
int32_t ExpandedHashPrime(int32_t oldSize);
}  // namespace detail

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class OrderedDictionary {
  struct Slot {
    std::pair<K, V> entry;
    bool used = false;
  };

 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::pair<K, V>;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() = default;
    reference operator*() const { return (*slots_)[index_].entry; }
    pointer operator->() const { return &(*slots_)[index_].entry; }
    const_iterator& operator++() {
      ++index_;
      Skip();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    friend class OrderedDictionary;
    const_iterator(const std::vector<Slot>* slots, size_t index) : slots_(slots), index_(index) { Skip(); }
    void Skip() {
      while (index_ < slots_->size() && !(*slots_)[index_].used) ++index_;
    }
    const std::vector<Slot>* slots_ = nullptr;
    size_t index_ = 0;
  };

  OrderedDictionary() = default;
  OrderedDictionary(std::initializer_list<std::pair<K, V>> entries) {
    for (const auto& [k, v] : entries) Set(k, v);
  }

  const_iterator begin() const { return const_iterator(&slots_, 0); }
  const_iterator end() const { return const_iterator(&slots_, slots_.size()); }
  size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }

  bool Contains(const K& key) const { return index_.count(key) != 0; }
  const V* Find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &slots_[it->second].entry.second;
  }
  V* Find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &slots_[it->second].entry.second;
  }

  // Inserts or replaces; true when the key was new.
  bool Set(K key, V value) {
    auto it = index_.find(key);
    ++version_;
    if (it != index_.end()) {
      slots_[it->second].entry.second = std::move(value);
      return false;
    }
    if (hashSize_ == 0) hashSize_ = detail::HashPrime(0);
    size_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() >= static_cast<size_t>(hashSize_)) {
        hashSize_ = detail::ExpandedHashPrime(static_cast<int32_t>(slots_.size()));
      }
      slot = slots_.size();
      slots_.emplace_back();
    }
    index_.emplace(key, slot);
    slots_[slot].entry = {std::move(key), std::move(value)};
    slots_[slot].used = true;
    return true;
  }

  // True when the key was present.
  bool Remove(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    size_t slot = it->second;
    index_.erase(it);
    slots_[slot] = Slot{};
    free_.push_back(slot);
    ++version_;
    return true;
  }

  void Clear() {
    if (slots_.empty()) return;
    slots_.clear();
    free_.clear();
    index_.clear();
    ++version_;
  }

  // The stored counters (see the class comment). hashSize 0 means the
  // collection never held an entry, which the stream writes without entries.
  int32_t version() const { return version_; }
  int32_t hashSize() const { return hashSize_; }
  // A reader restores the counters: the bucket count before inserting the
  // stored entries, the version after.
  void RestoreHashSize(int32_t hashSize) { hashSize_ = hashSize < 0 ? 0 : hashSize; }
  void RestoreVersion(int32_t version) { version_ = version; }

  // Same entries in the same order; keys compare with their own ==, whatever
  // the lookup's Eq.
  bool operator==(const OrderedDictionary& other) const {
    if (size() != other.size()) return false;
    auto a = begin();
    auto b = other.begin();
    for (; a != end(); ++a, ++b) {
      if (!(a->first == b->first) || !(a->second == b->second)) return false;
    }
    return true;
  }

 private:
  std::vector<Slot> slots_;
  std::vector<size_t> free_;  // most recently freed last
  std::unordered_map<K, size_t, Hash, Eq> index_;
  int32_t version_ = 0;
  int32_t hashSize_ = 0;
};

}  // namespace engine::nrbf
