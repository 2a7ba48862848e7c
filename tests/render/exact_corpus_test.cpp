// Exact-position pictures pinned: a corpus of them (each dot shape, the
// coherence rules, frames with lifetimes) reduced to hashes and compared
// with exact_corpus_hashes.inc, so that any change to how they are drawn,
// on any processor, shows. The file is written again, after a change made
// on purpose (kExactDrawingVersion raised with it) by this command, run
// from the source folder:
//   VORLANE_EXACT_CORPUS_OUT=tests/render/exact_corpus_hashes.inc
//   build/tests/render/render_tests --gtest_filter='ExactCorpus.*'
// (one line, the variable before the program).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "frames.h"
#include "one_picture.h"

namespace vorlane::render {
namespace {

struct Expected {
  const char* name;
  uint64_t hash;
};
// A vector: the file may be empty while it is written again.
const std::vector<Expected> kExpected = {
#include "exact_corpus_hashes.inc"
};

uint64_t LevelsHash(const GreyPicture& picture, uint64_t h = 0xCBF29CE484222325) {
  const auto mix = [&](uint32_t v) { h = (h ^ v) * 0x100000001B3; };
  mix(picture.width);
  mix(picture.height);
  for (uint8_t level : picture.levels) mix(level);
  return h;
}

using Keywords = std::vector<std::pair<std::string, OptionValue>>;

// Each picture by its keywords; the first frames of a sequence where
// "frames" is given (a lifetime then among its keywords).
const std::vector<std::pair<std::string, Keywords>>& Corpus() {
  static const std::vector<std::pair<std::string, Keywords>> corpus = [] {
    std::vector<std::pair<std::string, Keywords>> c;
    const Keywords base = {{"canvas_width", int64_t{160}}, {"canvas_height", int64_t{120}},
                           {"positions", std::string("exact")}};
    const char* const types[] = {"spiral", "parallel", "hyperbolic"};
    const char* const shapes[] = {"square", "disc", "gaussian"};
    for (const char* type : types) {
      for (const char* shape : shapes) {
        for (int64_t sn : {0, 40, 100}) {
          for (const char* rule : {"per-pair", "exact"}) {
            Keywords k = base;
            k.insert(k.end(), {{"stimulus", std::string(type)},
                               {"dot_shape", std::string(shape)},
                               {"dot_size", int64_t{shape[0] == 'g' ? 6 : 3}},
                               {"sn_ratio", sn},
                               {"coherence_rule", std::string(rule)},
                               {"phi", int64_t{sn == 40 ? 30 : 0}},
                               {"seed", int64_t{1000 + sn}}});
            c.emplace_back(std::string(type) + "/" + shape + "/sn" + std::to_string(sn) + "/" + rule, k);
          }
        }
      }
    }
    for (const char* shape : shapes) {
      Keywords k = base;
      k.insert(k.end(), {{"stimulus", std::string("spiral")},
                         {"dot_shape", std::string(shape)},
                         {"sn_ratio", int64_t{60}},
                         {"polarity", std::string("mixed")},
                         {"background", int64_t{128}},
                         {"seed", int64_t{77}},
                         {"lifetime", int64_t{3}},
                         {"frames", int64_t{5}}});
      c.emplace_back(std::string("frames/spiral/") + shape + "/lifetime3", k);
    }
    return c;
  }();
  return corpus;
}

uint64_t Draw(Keywords keywords) {
  int64_t frames = 0;
  for (auto it = keywords.begin(); it != keywords.end(); ++it) {
    if (it->first == "frames") {
      frames = std::get<int64_t>(it->second);
      keywords.erase(it);
      break;
    }
  }
  if (frames == 0) return LevelsHash(DrawOnePicture(SettingsOfKeywords(keywords), false).stimulus.picture);
  SequenceOptions sequence;
  const PictureSettings settings = SettingsOfKeywords(keywords, &sequence);
  uint64_t h = 0xCBF29CE484222325;
  for (const GreyPicture& frame : DrawFrames(settings, uint32_t(frames), nullptr, sequence.lifetime).frames) {
    h = LevelsHash(frame, h);
  }
  return h;
}

TEST(ExactCorpus, EveryPictureIsTheOneItsHashPins) {
  std::vector<std::pair<std::string, uint64_t>> drawn;
  for (const auto& [name, keywords] : Corpus()) drawn.emplace_back(name, Draw(keywords));
  if (const char* out = std::getenv("VORLANE_EXACT_CORPUS_OUT")) {
    FILE* f = std::fopen(out, "w");
    ASSERT_NE(f, nullptr) << out;
    for (const auto& [name, hash] : drawn) {
      std::fprintf(f, "{\"%s\", 0x%016llXu},\n", name.c_str(), static_cast<unsigned long long>(hash));
    }
    std::fclose(f);
    GTEST_SKIP() << "wrote " << out;
  }
  ASSERT_EQ(drawn.size(), kExpected.size()) << "the corpus changed: write the hashes again";
  for (size_t k = 0; k < drawn.size(); ++k) {
    EXPECT_EQ(drawn[k].first, kExpected[k].name);
    EXPECT_EQ(drawn[k].second, kExpected[k].hash) << drawn[k].first;
  }
}

}  // namespace
}  // namespace vorlane::render
