// The same pixels on every processor: a corpus of pictures drawn by the
// engine, each reduced to a hash and compared with the hashes the x87 gives
// (picture_corpus_hashes.inc, written on x86 by this test with
// VORLANE_CORPUS_OUT=FILE). On x86 this checks both paths; scripts/cross-test
// runs it on aarch64 and WebAssembly.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "memory_form.h"
#include "pattern_engine.h"

namespace vorlane {
namespace {

struct Expected {
  const char* name;
  uint64_t hash;
};
constexpr Expected kExpected[] = {
#include "picture_corpus_hashes.inc"
};

// FNV-1a over the size and every pixel, a 32-bit word at a time.
uint64_t PictureHash(const DrawingSurface& surface) {
  uint64_t h = 0xCBF29CE484222325;
  const auto mix = [&](uint32_t v) { h = (h ^ v) * 0x100000001B3; };
  mix(static_cast<uint32_t>(surface.Width()));
  mix(static_cast<uint32_t>(surface.Height()));
  for (uint32_t pixel : surface.Pixels()) mix(pixel);
  return h;
}

struct Picture {
  std::string name;
  uint64_t hash;
};

Picture Draw(StimulusType type, int32_t style, int32_t field, int32_t shift, int32_t phi, uint32_t seed, int32_t sn) {
  MemoryForm form;
  form.Set(Selector::StimulusType, type);
  form.Set(Selector::PairStyle, style);
  form.Set(Selector::FieldShape, field);
  form.Set(Field::ShiftDistance, std::to_string(shift));
  form.Set(Field::Phi, std::to_string(phi));
  form.Set(Field::SNRatio, std::to_string(sn));
  DrawingSurface surface(600, 600);
  FixedClock clock(seed);
  RandomSource random(clock);
  PatternEngine engine(form, surface, random);
  engine.Draw(type);
  static const char* const kTypes[] = {"spiral", "parallel", "hyperbolic"};
  const std::string name = std::string(kTypes[type]) + (style == kLines ? "/lines" : "/dots") +
                           (field == kCircular ? "/circular" : "/square") + "/shift" + std::to_string(shift) + "/phi" +
                           std::to_string(phi) + "/seed" + std::to_string(seed) + "/sn" + std::to_string(sn);
  return {name, PictureHash(surface)};
}

// 3 types x 2 styles x 2 fields x 3 shift distances x 6 angles x 2 seeds at
// SN 100 and at SN 50, and the window's first picture (its defaults).
std::vector<Picture> DrawCorpus() {
  std::vector<Picture> pictures;
  for (int32_t sn : {100, 50})
    for (StimulusType type : {kSpiral, kParallel, kHyperbolic})
      for (int32_t style : {kDots, kLines})
        for (int32_t field : {kSquare, kCircular})
          for (int32_t shift : {10, 1000, 10000})
            for (int32_t phi : {0, 45, 60, 90, 270, 330})
              for (uint32_t seed : {12345678u, 36000000u})
                pictures.push_back(Draw(type, style, field, shift, phi, seed, sn));
  pictures.push_back(Draw(kSpiral, kDots, kCircular, 10, 60, 43200000u, 100));
  return pictures;
}

TEST(PictureCorpus, EveryPictureHasTheX87sPixels) {
  const std::vector<Picture> pictures = DrawCorpus();
  if (const char* out = std::getenv("VORLANE_CORPUS_OUT")) {
    FILE* f = std::fopen(out, "w");
    ASSERT_NE(f, nullptr) << out;
    for (const Picture& p : pictures) {
      std::fprintf(f, "{\"%s\", 0x%016llXu},\n", p.name.c_str(), static_cast<unsigned long long>(p.hash));
    }
    std::fclose(f);
  }
  ASSERT_EQ(pictures.size(), std::size(kExpected));
  int differ = 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    ASSERT_EQ(pictures[i].name, kExpected[i].name);
    if (pictures[i].hash != kExpected[i].hash) {
      ++differ;
      ADD_FAILURE() << pictures[i].name << " differs from the x87's picture";
    }
  }
  std::printf("%zu pictures drawn, %d differ from the x87's\n", pictures.size(), differ);
}

}  // namespace
}  // namespace vorlane
