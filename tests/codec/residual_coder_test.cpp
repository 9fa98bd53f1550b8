#include <gtest/gtest.h>

#include <cstdint>

#include "codec/residual_coder.h"
#include "support/files.h"
#include "support/random.h"

namespace quorvel {
namespace {

struct Coding {
  int32_t prediction;
  int32_t value;
  uint32_t context;
};

struct Setting {
  uint32_t bits;
  uint32_t contexts;
  uint32_t range;
  std::vector<Coding> codings;
  std::vector<uint32_t> classes;  // Of the residuals, when the case fixes them.
};

// Encodes, decodes and answers the classes that the encoder saw.
std::vector<uint32_t> round_trip(const Setting& setting) {
  MemoryByteStreamOut out;
  std::vector<uint32_t> classes;
  {
    RangeEncoder encoder;
    encoder.start(out);
    ResidualCoder coder(encoder, setting.bits, setting.contexts, 8, setting.range);
    coder.start_encoding();
    for (const Coding& coding : setting.codings) {
      coder.encode(coding.prediction, coding.value, coding.context);
      classes.push_back(coder.last_class());
    }
    encoder.finish();
  }
  MemoryByteStreamIn in(out.data());
  RangeDecoder decoder;
  decoder.start(in);
  ResidualCoder coder(decoder, setting.bits, setting.contexts, 8, setting.range);
  coder.start_decoding();
  for (size_t i = 0; i < setting.codings.size(); ++i) {
    const Coding& coding = setting.codings[i];
    EXPECT_EQ(coder.decode(coding.prediction, coding.context), coding.value) << i;
    EXPECT_EQ(coder.last_class(), classes[i]) << i;
  }
  return classes;
}

TEST(ResidualCoder, FoldsAndClassesResiduals) {
  const std::vector<Setting> settings{
      // 16 bits: 0 against 65535 is the residual 1, class 0.
      {16, 1, 0, {{65535, 0, 0}, {65535, 2, 0}, {0, 65535, 0}, {100, 99, 0}}, {0, 2, 1, 1}},
      // 32 bits: no folding; -2^31 is class 32 alone.
      {32,
       2,
       0,
       {{0, INT32_MIN, 0}, {0, INT32_MAX, 1}, {INT32_MAX, INT32_MIN, 0}, {5, 6 + (1 << 19), 1}},
       {32, 31, 0, 20}},
      // 8 bits: the highest class is 8 and needs no raw bits.
      {8, 3, 0, {{0, 128, 2}, {0, 255, 1}, {255, 0, 0}, {3, 200, 0}}, {8, 1, 0, 6}},
      // A range of 3 folds into -1 to 1.
      {0, 1, 3, {{0, 2, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1, 0}}, {1, 0, 0, 1}},
      // A range of 4 folds into -2 to 1.
      {0, 1, 4, {{0, 2, 0}, {0, 3, 0}, {3, 1, 0}}, {2, 1, 2}},
  };
  for (const Setting& setting : settings) {
    EXPECT_EQ(round_trip(setting), setting.classes) << setting.bits << " " << setting.range;
  }
}

TEST(ResidualCoder, RandomValuesOfEveryWidthSurviveAndStayInRange) {
  Random random(3);
  for (const uint32_t bits : {8U, 16U, 32U}) {
    Setting setting{bits, 4, 0, {}, {}};
    for (int i = 0; i < 20000; ++i) {
      const auto mask = static_cast<uint32_t>((uint64_t{1} << bits) - 1);
      const uint32_t shift = random() % bits;
      const auto value = static_cast<int32_t>((random() & mask) >> shift);
      const auto prediction = static_cast<int32_t>((random() & mask) >> (random() % bits));
      setting.codings.push_back({prediction, value, random() % 4});
    }
    round_trip(setting);
  }
}

}  // namespace
}  // namespace quorvel
