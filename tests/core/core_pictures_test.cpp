// The core's pictures, the same on every platform: a table of pictures that
// the front ends draw (pixel and exact positions, every dot shape, the
// aperture, degrees, lifetimes), each reduced to a hash. With
// VORLANE_CORE_HASHES_OUT=FILE the hashes are written there; with
// VORLANE_CORE_HASHES_IN=FILE they must equal those read from it
// (scripts/windows-test: written natively, compared under wine). Without
// either, each picture must be drawn alike twice.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frames.h"
#include "one_picture.h"

namespace vorlane::render {
namespace {

using Keywords = std::vector<std::pair<std::string, OptionValue>>;

// One row of the table. name is repeated across a stimulus's six cases, so hash keys carry the
// index as well.
struct Case {
  const char* name;
  Keywords keywords;
  uint32_t frames;  // 0: one picture
};

// 3 stimuli by 6 variants gives 18 cases. Every case starts from a 240 by 200 canvas and seed
// 4242, so a picture differs from the others only by its listed keywords. Since keys include the
// position, reordering the table invalidates a written hash file.
std::vector<Case> Cases() {
  const Keywords base{{"canvas_width", int64_t{240}}, {"canvas_height", int64_t{200}}, {"seed", int64_t{4242}}};
  const auto with = [&](Keywords extra) {
    Keywords k = base;
    k.insert(k.end(), extra.begin(), extra.end());
    return k;
  };
  std::vector<Case> cases;
  for (const char* stimulus : {"spiral", "parallel", "hyperbolic"}) {
    const std::string s = stimulus;
    cases.push_back({stimulus, with({{"stimulus", s}, {"sn_ratio", int64_t{60}}}), 0});
    cases.push_back({stimulus, with({{"stimulus", s}, {"style", std::string("lines")}, {"field", std::string("square")}}), 0});
    cases.push_back({stimulus,
                     with({{"stimulus", s}, {"dot_shape", std::string("gaussian")}, {"dot_size", int64_t{4}},
                           {"background", int64_t{128}}, {"polarity", std::string("mixed")}, {"sn_ratio", int64_t{50}}}),
                     0});
    cases.push_back({stimulus,
                     with({{"stimulus", s}, {"dot_shape", std::string("disc")}, {"dot_size", int64_t{5}},
                           {"background", int64_t{100}}, {"contrast", 0.5}, {"polarity", std::string("opposite")},
                           {"aperture_inner", int64_t{20}}, {"aperture_edge", int64_t{15}}, {"fixation", int64_t{6}},
                           {"orientation_jitter", 7.5}, {"coherence_rule", std::string("exact")}}),
                     0});
    cases.push_back({stimulus,
                     with({{"stimulus", s}, {"dot_shape", std::string("gaussian")}, {"pixels_per_degree", 36.5},
                           {"shift_distance", std::string("0.3deg")}, {"dot_size", std::string("0.1deg")},
                           {"density", std::string("4/deg2")}, {"min_distance", std::string("0.05deg")}}),
                     0});
    // The only case drawn as a sequence: six frames through DrawFrames with a dot lifetime of 3.
    cases.push_back({stimulus,
                     with({{"stimulus", s}, {"dot_shape", std::string("gaussian")}, {"background", int64_t{128}},
                           {"lifetime", int64_t{3}}}),
                     6});
  }
  return cases;
}

// FNV-1a over the size and every level.
uint64_t Hash(const GreyPicture& p, uint64_t h = 0xCBF29CE484222325) {
  // Each value is XORed into h and multiplied by the FNV prime. Every level byte is one round, and
  // width and height go first, so pictures with the same levels but a different shape hash apart.
  const auto mix = [&](uint32_t v) { h = (h ^ v) * 0x100000001B3; };
  mix(static_cast<uint32_t>(p.width));
  mix(static_cast<uint32_t>(p.height));
  for (uint8_t level : p.levels) mix(level);
  return h;
}

uint64_t Draw(const Case& c) {
  if (c.frames == 0) {
    PictureSettings settings = SettingsOfKeywords(c.keywords);
    return Hash(DrawOnePicture(settings, true).stimulus.picture);
  }
  SequenceOptions sequence;
  // This overload also fills sequence, which supplies the lifetime for DrawFrames.
  const PictureSettings settings = SettingsOfKeywords(c.keywords, &sequence);
  const FrameSequence drawn = DrawFrames(settings, c.frames, nullptr, sequence.lifetime);
  // Every frame continues the same running hash from the usual starting value, so both the frame
  // contents and their order count.
  uint64_t h = 0xCBF29CE484222325;
  for (const GreyPicture& frame : drawn.frames) h = Hash(frame, h);
  return h;
}

TEST(CorePictures, SameOnEveryPlatform) {
  std::vector<std::pair<std::string, uint64_t>> hashes;
  const std::vector<Case> cases = Cases();
  for (size_t k = 0; k < cases.size(); ++k) {
    const uint64_t h = Draw(cases[k]);
    // Keys look like "0/spiral" or "6/parallel"; the index keeps the repeated names apart.
    hashes.emplace_back(std::to_string(k) + "/" + cases[k].name, h);
  }
  // Writing the hashes does not stop the comparison below when both variables are set.
  if (const char* out = std::getenv("VORLANE_CORE_HASHES_OUT")) {
    std::ofstream file(out);
    for (const auto& [name, h] : hashes) file << name << ' ' << h << '\n';
    ASSERT_TRUE(file.good()) << out;
  }
  if (const char* in = std::getenv("VORLANE_CORE_HASHES_IN")) {
    std::ifstream file(in);
    std::map<std::string, uint64_t> expected;
    std::string name;
    uint64_t h = 0;
    while (file >> name >> h) expected[name] = h;
    ASSERT_EQ(expected.size(), hashes.size()) << in;
    for (const auto& [name, h] : hashes) EXPECT_EQ(h, expected[name]) << name;
    // When comparing against a file, the second drawing is skipped.
    return;
  }
  // Drawn again, the same.
  for (size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(Draw(cases[k]), hashes[k].second) << hashes[k].first;
}

}  // namespace
}  // namespace vorlane::render
