// A picture drawn at run time and handed to the caller in the form it asks
// for: the engine's surface where the settings leave the engine's picture
// as it is, grey levels otherwise, the same levels either way.
#include "one_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "grey_picture.h"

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
