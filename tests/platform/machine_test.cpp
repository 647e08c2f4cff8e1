#include "platform/machine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorti {
namespace {

std::vector<uint8_t> Contents(const KeyQueue& keys) {
  return std::vector<uint8_t>(keys.begin(), keys.end());
}

// Keys come out in the order they went in, however the taking and the typing interleave, and across the
// moves of what is left to the front.
TEST(KeyQueueTest, FirstInFirstOutAcrossItsCompaction) {
  KeyQueue keys;
  std::vector<uint8_t> model;
  uint8_t next = 0;
  for (int round = 0; round < 300; ++round) {
    const int typed = round % 7 + 1, taken = round % 5 + 1;
    for (int i = 0; i < typed; ++i, ++next) {
      if (i % 2 == 0) {
        keys.push_back(next);
      } else {
        const uint8_t two[] = {next};
        keys.insert(keys.end(), two, two + 1);
      }
      model.push_back(next);
    }
    for (int i = 0; i < taken && !model.empty(); ++i) {
      ASSERT_EQ(keys.front(), model.front());
      keys.pop_front();
      model.erase(model.begin());
    }
    ASSERT_EQ(keys.size(), model.size());
    ASSERT_EQ(Contents(keys), model);
  }
}

TEST(KeyQueueTest, ComparesWhatIsLeft) {
  KeyQueue keys{'a', 'b', 'q'};
  keys.pop_front();
  keys.pop_front();
  EXPECT_EQ(keys, (KeyQueue{'q'}));
  keys.pop_front();
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(keys, KeyQueue{});
  const std::string typed = "12";
  keys.assign(typed.begin(), typed.end());
  EXPECT_EQ(Contents(keys), (std::vector<uint8_t>{'1', '2'}));
}

}  // namespace
}  // namespace vorti
