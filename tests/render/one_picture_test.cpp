// A picture drawn at run time and handed to the caller in the form it asks
// for: the engine's surface where the settings leave the engine's picture
// as it is, grey levels otherwise, the same levels either way.
#include "one_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frames.h"
#include "grey_picture.h"
#include "kept_drawer.h"

namespace vorlane::render {
namespace {

using Keywords = std::vector<std::pair<std::string, OptionValue>>;

struct FormCase {
  const char* name;
  Keywords keywords;
  bool plain;  // the engine's picture as the window draws it
};

class PictureForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(PictureForms, TheSurfaceWherePlainHoldsTheGreyPicturesLevels) {
  const FormCase& c = GetParam();
  Keywords keywords = c.keywords;
  keywords.emplace_back("seed", int64_t{31337});
  const PictureSettings settings = SettingsOfKeywords(keywords);
  const OnePicture expected = DrawOnePicture(settings, false);

  bool looked = false;
  const OnePicture seen = LookAtOnePicture(settings, false, PictureForm::SurfaceWherePlain,
                                           [&](const Stimulus& drawn, const DrawingSurface* surface, Stimulus&) {
                                             looked = true;
                                             ASSERT_EQ(surface != nullptr, c.plain);
                                             const GreyPicture picture =
                                                 surface != nullptr ? FromSurface(*surface) : drawn.picture;
                                             EXPECT_EQ(picture.width, expected.stimulus.picture.width);
                                             EXPECT_EQ(picture.height, expected.stimulus.picture.height);
                                             EXPECT_EQ(picture.levels, expected.stimulus.picture.levels);
                                           });
  EXPECT_TRUE(looked);
  EXPECT_EQ(seen.stimulus.pairs_drawn, expected.stimulus.pairs_drawn);
  EXPECT_EQ(seen.stimulus.signal_pairs_drawn, expected.stimulus.signal_pairs_drawn);

  // The grey form always fills the levels, and a grey draw after a surface
  // one (the same kept drawer) is whole again.
  LookAtOnePicture(settings, false, PictureForm::Grey,
                   [&](const Stimulus& drawn, const DrawingSurface* surface, Stimulus&) {
                     EXPECT_EQ(surface, nullptr);
                     EXPECT_EQ(drawn.picture.levels, expected.stimulus.picture.levels);
                   });
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PictureForms,
    ::testing::Values(
        FormCase{"defaults", {}, true},
        FormCase{"lines_circular", {{"style", std::string("lines")}, {"field", std::string("circular")}}, true},
        FormCase{"odd_canvas", {{"canvas_width", int64_t{101}}, {"canvas_height", int64_t{37}}}, true},
        FormCase{"grey_background", {{"background", int64_t{128}}}, false},
        FormCase{"exact_positions", {{"dot_shape", std::string("gaussian")}}, false}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlane::render

namespace vorlane::render {
namespace {

// The thread's kept drawer changes nothing a picture shows: pictures of
// several sizes and kinds drawn one after another, on one thread, each on
// the drawer the one before left, equal those drawn on a fresh thread; a
// frames() call equals the pictures of its frames' seeds; and a much smaller
// picture after a large one gives the large one's memory back.
TEST(KeptDrawer, PicturesAfterOthersOfAnySizeAreTheirOwn) {
  const std::vector<Keywords> cases = {
      {{"canvas_width", int64_t{300}}, {"canvas_height", int64_t{200}}},
      {{"canvas_width", int64_t{2100}}, {"canvas_height", int64_t{2100}}},
      {{"canvas_width", int64_t{300}}, {"canvas_height", int64_t{200}}, {"dot_shape", "gaussian"},
       {"background", int64_t{128}}, {"aperture_edge", int64_t{20}}, {"fixation", int64_t{9}}},
      {{"canvas_width", int64_t{320}}, {"canvas_height", int64_t{200}}, {"positions", "exact"},
       {"dot_shape", "disc"}, {"dot_size", int64_t{5}}, {"background", int64_t{128}}, {"fixation", int64_t{9}}},
      {{"canvas_width", int64_t{1800}}, {"canvas_height", int64_t{1300}}, {"positions", "exact"},
       {"dot_shape", "gaussian"}, {"background", int64_t{128}}, {"aperture_edge", int64_t{30}}},
  };
  const auto settings_of = [](Keywords keywords, int64_t seed) {
    keywords.emplace_back("seed", seed);
    return SettingsOfKeywords(keywords);
  };
  std::vector<GreyPicture> fresh;
  for (const Keywords& keywords : cases) {
    std::thread([&] { fresh.push_back(DrawOnePicture(settings_of(keywords, 5), false).stimulus.picture); }).join();
  }
  for (size_t k : {0, 1, 0, 2, 1, 3, 4, 2, 0, 4, 3}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(DrawOnePicture(settings_of(cases[k], 5), false).stimulus.picture.levels, fresh[k].levels);
    const FrameSequence frames = DrawFrames(settings_of(cases[k], 9), 2);
    for (uint32_t f = 0; f < 2; ++f) {
      EXPECT_EQ(frames.frames[f].levels,
                DrawOnePicture(settings_of(cases[k], FrameSeed(9, f)), false).stimulus.picture.levels);
    }
  }
  DrawOnePicture(settings_of(cases[1], 1), false);
  const PictureSettings small = settings_of(cases[0], 1);
  DrawOnePicture(small, false);
  EXPECT_LT(ThreadDrawer(small, 300 * 200).MemoryPixels(), int64_t{2100} * 2100 / 4);
}

// The partners' warning holds for every frames() call, not only the first
// of the thread's drawer.
TEST(KeptDrawer, EveryFramesCallWarnsOfItsPartners) {
  const PictureSettings settings =
      SettingsOfKeywords({{"shift_distance", int64_t{5000}}, {"seed", int64_t{3}}});
  for (int call = 0; call < 3; ++call) {
    const FrameSequence frames = DrawFrames(settings, 1);
    bool warned = false;
    for (const Warning& w : frames.warnings) warned = warned || w.option == "shift-distance";
    EXPECT_TRUE(warned) << call;
  }
}

}  // namespace
}  // namespace vorlane::render
