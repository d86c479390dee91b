/*
 * Pins down what OrderedDictionary shows to its callers: iteration order, reuse of freed slots,
 * the version counter and the bucket count. Each test builds its own dictionary, so nothing
 * carries over between them. Order is checked by walking the entries through Keys rather than by
 * looking keys up one at a time.
 */
#include "engine/nrbf/OrderedDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::nrbf::OrderedDictionary;

namespace {

std::vector<std::string> Keys(const OrderedDictionary<std::string, int>& d) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : d) keys.push_back(k);
  return keys;
}

TEST(OrderedDictionaryTest, IteratesInInsertionOrderAndReplacesInPlace) {
  OrderedDictionary<std::string, int> d;
  EXPECT_TRUE(d.Set("b", 1));
  EXPECT_TRUE(d.Set("a", 2));
  EXPECT_TRUE(d.Set("c", 3));
  EXPECT_FALSE(d.Set("a", 20));
  EXPECT_EQ(Keys(d), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(*d.Find("a"), 20);
  EXPECT_EQ(d.Find("zz"), nullptr);
}

TEST(OrderedDictionaryTest, ANewKeyTakesTheSlotOfTheLastRemovedKey) {
  OrderedDictionary<std::string, int> d{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
  d.Remove("b");
  d.Remove("d");
  d.Set("x", 9);  // into d's slot, freed last
  d.Set("y", 8);  // into b's slot
  d.Set("z", 7);  // appended
  // Iteration follows the slots and not the time of insertion, so y comes out before x although x
  // was set first.
  EXPECT_EQ(Keys(d), (std::vector<std::string>{"a", "y", "c", "x", "z"}));
  EXPECT_EQ(d.size(), 5u);
}

TEST(OrderedDictionaryTest, CountsEveryChangeInItsVersion) {
  OrderedDictionary<std::string, int> d;
  d.Set("a", 1);
  d.Set("a", 2);
  d.Set("b", 1);
  EXPECT_FALSE(d.Remove("missing"));
  EXPECT_TRUE(d.Remove("a"));
  // Adding a, replacing a, adding b and removing a make four changes; removing a missing key
  // counts for nothing.
  EXPECT_EQ(d.version(), 4);
  d.Clear();
  EXPECT_EQ(d.version(), 5);
  EXPECT_TRUE(d.empty());
}

TEST(OrderedDictionaryTest, GrowsItsBucketCountThroughThePrimeSequence) {
  OrderedDictionary<int, int> d;
  EXPECT_EQ(d.hashSize(), 0);
  std::vector<std::pair<int, int>> seen;  // (entries, buckets) at each change
  for (int i = 1; i <= 919; ++i) {
    int before = d.hashSize();
    d.Set(i, i);
    if (d.hashSize() != before) seen.emplace_back(i, d.hashSize());
  }
  // Growth happens on the insertion that no longer fits: the 4th entry finds 3 buckets full and
  // moves to 7, the 8th moves to 17. The loop ends at 919 because that entry exactly fills the
  // last size.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{
                      {1, 3}, {4, 7}, {8, 17}, {18, 37}, {38, 89}, {90, 197}, {198, 431}, {432, 919}}));
  d.Clear();
  EXPECT_EQ(d.hashSize(), 919);  // clearing keeps the buckets
}

TEST(OrderedDictionaryTest, ARestoredBucketCountGrowsFromThere) {
  OrderedDictionary<int, int> d;
  d.RestoreHashSize(7);
  for (int i = 0; i < 7; ++i) d.Set(i, i);
  EXPECT_EQ(d.hashSize(), 7);
  d.Set(7, 7);
  EXPECT_EQ(d.hashSize(), 17);
}

}  // namespace
