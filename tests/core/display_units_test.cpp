// Degrees from the display: viewing distance, screen width and the screen's
// pixels in place of pixels per degree, and the spellings of degrees.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "decimal.h"
#include "one_picture.h"

namespace vorlane::render {
namespace {

using Keywords = std::vector<std::pair<std::string, OptionValue>>;

// The base picture gives shift, dot size, aperture and density in degrees and no pixels per
// degree, so extra must supply the display or pixels_per_degree for those sizes to resolve.
Keywords Picture(Keywords extra) {
  Keywords k{{"canvas_width", int64_t{300}},        {"canvas_height", int64_t{240}},
             {"dot_shape", std::string("gaussian")}, {"shift_distance", std::string("0.3deg")},
             {"dot_size", std::string("0.1deg")},    {"aperture_inner", std::string("0.5deg")},
             {"density", std::string("30/deg2")},    {"seed", int64_t{31}}};
  k.insert(k.end(), extra.begin(), extra.end());
  return k;
}

// Returns the raw levels so whole pictures compare byte for byte.
std::vector<uint8_t> Levels(const Keywords& k) { return DrawOnePicture(SettingsOfKeywords(k), false).stimulus.picture.levels; }

TEST(DisplayUnits, ViewingDistanceAndScreenGiveThePixelsPerDegree) {
  const Keywords display{{"viewing_distance", std::string("57cm")},
                         {"screen_width", std::string("53cm")},
                         {"screen_pixels", int64_t{1920}}};
  const PictureSettings settings = SettingsOfKeywords(Picture(display));
  ASSERT_TRUE(settings.research.pixels_per_degree.has_value());
  // 1920 / 530 mm * 570 mm * 2 tan(0.5 deg)
  EXPECT_EQ(ShortDecimal(*settings.research.pixels_per_degree), "36.04031739700536");
  const std::vector<uint8_t> by_display = Levels(Picture(display));
  // The display and the printed value of pixels_per_degree must give the identical picture, so the
  // printed text reads back to the same double.
  EXPECT_EQ(by_display, Levels(Picture({{"pixels_per_degree", std::string("36.04031739700536")}})));
  // The same display in other units and spellings.
  EXPECT_EQ(by_display, Levels(Picture({{"viewing_distance", std::string("570mm")},
                                        {"screen_width", std::string("53 cm")},
                                        {"screen_pixels", std::string("1920")}})));
  // Another distance, another picture.
  EXPECT_NE(by_display, Levels(Picture({{"viewing_distance", std::string("114cm")},
                                        {"screen_width", std::string("53cm")},
                                        {"screen_pixels", int64_t{1920}}})));
}

TEST(DisplayUnits, RefusesWhatItCannotTake) {
  // Each case names the hyphenated option the error must report and a piece of text its message
  // must contain.
  const struct {
    Keywords keywords;
    const char* option;
    const char* says;
  } cases[] = {
      {{{"viewing_distance", std::string("57")}}, "viewing-distance", "cm or mm"},
      {{{"viewing_distance", int64_t{57}}}, "viewing-distance", "cm or mm"},
      {{{"screen_width", std::string("21in")}}, "screen-width", "cm or mm"},
      {{{"screen_width", std::string("0cm")}}, "screen-width", "above 0"},
      {{{"screen_width", std::string("cm")}}, "screen-width", "cm or mm"},
      {{{"screen_pixels", int64_t{0}}}, "screen-pixels", "from 1"},
      {{{"viewing_distance", std::string("57cm")}, {"screen_pixels", int64_t{1920}}}, "screen-width", "the three"},
      {{{"viewing_distance", std::string("57cm")},
        {"screen_width", std::string("53cm")},
        {"screen_pixels", int64_t{1920}},
        {"pixels_per_degree", int64_t{40}}},
       "pixels-per-degree",
       "one or the other"},
  };
  // A case that is accepted is recorded as a failure; an exception other than OptionError escapes
  // and fails the test.
  for (const auto& c : cases) {
    try {
      SettingsOfKeywords(Picture(c.keywords));
      ADD_FAILURE() << c.option << " taken";
    } catch (const OptionError& e) {
      EXPECT_EQ(e.option(), c.option);
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(DisplayUnits, DegreesTakeTheirSignAndWord) {
  // The canvas height is left at its default; only the shift and inner aperture spellings vary.
  const auto with = [](const std::string& shift, const std::string& inner) {
    return Levels({{"canvas_width", int64_t{300}},
                   {"dot_shape", std::string("disc")},
                   {"pixels_per_degree", int64_t{40}},
                   {"shift_distance", shift},
                   {"aperture_inner", inner},
                   {"seed", int64_t{31}}});
  };
  const std::vector<uint8_t> deg = with("0.25deg", "1deg");
  EXPECT_EQ(deg, with("0.25\u00B0", "1\u00B0"));
  EXPECT_EQ(deg, with("0.25degrees", "1degree"));
  // Plain numbers are pixels: 0.25 deg * 40 = 10 and 1 deg * 40 = 40.
  EXPECT_EQ(deg, with("10", "40"));  // 0.25 and 1 degree at 40 pixels per degree
}

}  // namespace
}  // namespace vorlane::render
