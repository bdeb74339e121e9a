#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "spc/spc_layout.h"

namespace {

using Four = std::array<spc::byte, 4>;

TEST(SpcLayout, OldFormatOrdinatesStoreTheHighHalfFirst) {
  const struct {
    std::int32_t value;
    Four bytes;
  } cases[] = {
      {65536, {0x01, 0x00, 0x00, 0x00}},
      {-2, {0xFF, 0xFF, 0xFE, 0xFF}},
      {0x12345678, {0x34, 0x12, 0x78, 0x56}},
      {std::numeric_limits<std::int32_t>::min(), {0x00, 0x80, 0x00, 0x00}},
      {std::numeric_limits<std::int32_t>::max(), {0xFF, 0x7F, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    Four out{};
    spc::put_i32_old(out.data(), c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
    EXPECT_EQ(spc::get_i32_old(c.bytes.data()), c.value) << c.value;
  }
}

TEST(SpcLayout, MultiByteFieldsAreLeastSignificantByteFirst) {
  const spc::byte i32[] = {0x04, 0x03, 0x02, 0x81};
  EXPECT_EQ(spc::get_i32_le(i32), static_cast<std::int32_t>(0x81020304u));
  EXPECT_EQ(spc::get_i16_le(i32 + 2), static_cast<std::int16_t>(0x8102));
  EXPECT_EQ(spc::get_i8(i32 + 3), -127);

  const spc::byte one_f32[] = {0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(spc::get_f32_le(one_f32), 1.0f);
  const spc::byte minus_two_f64[] = {0, 0, 0, 0, 0, 0, 0x00, 0xC0};
  EXPECT_EQ(spc::get_f64_le(minus_two_f64), -2.0);

  std::array<spc::byte, 8> out{};
  spc::put_f64_le(out.data(), -2.0);
  EXPECT_EQ(0, std::memcmp(out.data(), minus_two_f64, 8));
  spc::put_f32_le(out.data(), 1.0f);
  EXPECT_EQ(0, std::memcmp(out.data(), one_f32, 4));
  spc::put_i16_le(out.data(), -2);
  EXPECT_EQ(out[0], 0xFE);
  EXPECT_EQ(out[1], 0xFF);
}

TEST(SpcLayout, HeaderSelectsTheOrdinateEncoding) {
  using spc::Ordinates;
  const struct {
    bool old;
    spc::byte flags;
    int exp;
    Ordinates kind;
  } cases[] = {
      {false, 0x00, 2, Ordinates::new_i32},
      {true, 0x00, 2, Ordinates::old_i32},
      {false, 0x01, 16, Ordinates::i16},
      {true, 0x21, 16, Ordinates::i16},
      {false, 0x00, -128, Ordinates::f32},
      {false, 0x01, -128, Ordinates::f32},
      // The float marker is not known for the old format.
      {true, 0x00, -128, Ordinates::old_i32},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spc::ordinate_kind(c.old, c.flags, c.exp), c.kind)
        << c.old << " " << int(c.flags) << " " << c.exp;
  }
}

}  // namespace
