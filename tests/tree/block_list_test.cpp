#include "tree/block_list.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using tintweave::block_list;

// Entries keep their order and values across block edges while the front
// is taken and the back grows, also after the list was emptied mid-block:
// in blocks of 1 MiB, and in the small blocks of a list sized for 100
// entries (128 a block).
class block_list_sizes : public testing::TestWithParam<std::uint32_t> {};

TEST_P(block_list_sizes, keep_order_across_blocks_while_taken_from_the_front) {
  const std::uint32_t per_block = GetParam();
  block_list<std::uint32_t> list;
  if (per_block == 128) list.size_for(100);
  std::uint32_t next_in = 0;
  std::uint32_t next_out = 0;
  const auto add = [&](std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) list.push_back(next_in++);
  };
  const auto take = [&](std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i, ++next_out) {
      ASSERT_EQ(list.front(), next_out);
      list.pop_front();
    }
  };
  add(2 * per_block + 5);
  EXPECT_EQ(list[per_block], per_block);
  EXPECT_EQ(list.back(), 2 * per_block + 4);
  take(per_block + 3);
  EXPECT_EQ(list.size(), per_block + 2);
  EXPECT_EQ(list[0], per_block + 3);
  take(per_block + 2);
  EXPECT_TRUE(list.empty());
  add(per_block);  // into the block that was emptied part-way, then a new one
  EXPECT_EQ(list.size(), per_block);
  take(per_block);
  EXPECT_TRUE(list.empty());

  // A stretch ends at its block's end or the list's, whichever comes first.
  add(per_block);  // from 5 entries into a block to 5 into the next
  take(per_block - 9);
  EXPECT_EQ(list.stretch_at(0).size(), 4u);
  EXPECT_EQ(list.stretch_at(2).size(), 2u);
  EXPECT_EQ(list.stretch_at(2)[1], next_out + 3);
  EXPECT_EQ(list.stretch_at(4).size(), 5u) << "from the next block's first entry to the list's end";
  EXPECT_EQ(list.stretch_at(6)[2], next_out + 8);
  list.pop_front(4);
  EXPECT_EQ(list.front(), next_out += 4);
  EXPECT_EQ(list.stretch_at(0).size(), 5u);
  list.pop_front(5);
  EXPECT_TRUE(list.empty());

  block_list<std::uint32_t> same;
  same.push_back(7);
  list.push_back(7);
  EXPECT_TRUE(list == same) << "equal by entries, wherever they lie";
  same.push_back(8);
  EXPECT_FALSE(list == same);
}

INSTANTIATE_TEST_SUITE_P(block_list, block_list_sizes, testing::Values((1u << 20) / sizeof(std::uint32_t), 128u));

}  // namespace
