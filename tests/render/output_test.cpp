// The pictures vorlane-render writes are the window's pictures: byte for byte
// as BMP, pixel for pixel as PNG.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <tuple>
#include <vector>

#include "option_table.h"
#include "options.h"
#include "picture_encoder.h"
#include "seeds.h"
#include "test_support.h"

namespace vorlane::render {
namespace {

using testing::ReadAll;
using testing::RunInProcess;
using testing::RunProgram;
using testing::TempDir;
using testing::WindowBmp;
using testing::WindowDraw;
using testing::WindowSettings;

// Settings away from the defaults where that shows more: noise pairs (SN 55),
// a non-square grid, larger dots, a text in hexadecimal with a leading space.
const std::vector<std::pair<Field, std::string>> kTexts = {
    {Field::CanvasWidth, "420"}, {Field::CanvasHeight, "300"}, {Field::BlockSizeX, "12"}, {Field::BlockSizeY, "9"},
    {Field::DotSize, "3"},       {Field::ShiftDistance, "14"}, {Field::Phi, " $1E"},      {Field::SNRatio, "55"}};

// These are kTexts' settings as command-line options. WindowBmp is given kTexts, so the two lists
// must change together or every comparison fails.
std::vector<std::string> TextArgs() {
  return {"--canvas-width", "420", "--canvas-height",  "300", "--block-size-x", "12",   "--block-size-y", "9",
          "--dot-size",     "3",   "--shift-distance", "14",  "--phi",          " $1E", "--sn-ratio",     "55"};
}

using Combination = std::tuple<int32_t, int32_t, int32_t>;  // stimulus, style, field

// The parameters are stimulus type, pair style and field shape as the engine's integer codes.
class RenderMatchesWindow : public ::testing::TestWithParam<Combination> {};

TEST_P(RenderMatchesWindow, BmpIsByteIdentical) {
  const auto [stimulus, style, field] = GetParam();
  TempDir dir;
  // Seed 0 is included as an edge case, and each seed writes over the same picture.bmp.
  for (uint32_t seed : {0u, 43210987u}) {
    std::vector<std::string> args = TextArgs();
    args.insert(args.end(), {"--stimulus", std::string(StimulusName(static_cast<StimulusType>(stimulus))), "--style",
                             std::string(PairStyleName(style)), "--field", std::string(FieldShapeName(field)), "--seed",
                             std::to_string(seed), "--out", dir / "picture.bmp"});
    // A separate process working in dir, which must print nothing on either stream.
    const auto run = RunProgram(args, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    const std::string expected = WindowBmp({kTexts, stimulus, style, field, seed}, dir);
    // A 54-byte header then 4 bytes per pixel with no row padding: 54 + 420 × 300 × 4 = 504054
    // bytes.
    ASSERT_EQ(expected.size(), 54u + 420u * 300u * 4u);
    EXPECT_TRUE(ReadAll(dir / "picture.bmp") == expected) << "seed " << seed;
  }
}

// 3 types × 2 styles × 2 fields gives 12 cases.
INSTANTIATE_TEST_SUITE_P(AllTypesStylesFields, RenderMatchesWindow,
                         ::testing::Combine(::testing::Values(kSpiral, kParallel, kHyperbolic),
                                            ::testing::Values(kDots, kLines), ::testing::Values(kSquare, kCircular)));

// A draw button that changes the stimulus type draws twice: the selector's
// change runs a complete draw, and the button's draw goes on with its dots
// and random sequence. --previous-type draws the same picture.
TEST(RenderMatchesWindow, AChangeOfTypeDrawsTwiceAsTheWindowDoes) {
  TempDir dir;
  for (const auto& [shown, drawn] : std::vector<std::pair<StimulusType, StimulusType>>{
           {kSpiral, kParallel}, {kParallel, kHyperbolic}, {kHyperbolic, kSpiral}, {kSpiral, kSpiral}}) {
    std::vector<std::string> args = TextArgs();
    args.insert(args.end(), {"--stimulus", std::string(StimulusName(drawn)), "--previous-type",
                             std::string(StimulusName(shown)), "--seed", "4321", "--out", dir / "x.bmp"});
    ASSERT_EQ(RunInProcess(args).status, 0);

    // On the window's side: a form showing the shown type, an engine on a fixed clock at the same
    // seed, and a type-change hook that runs a full draw as the selector does.
    MemoryForm form;
    for (const auto& [field, text] : kTexts) form.Set(field, text);
    form.Set(Selector::StimulusType, shown);
    FixedClock clock(4321);
    RandomSource random(clock);
    DrawingSurface surface;
    PatternEngine engine(form, surface, random);
    form.on_type_change = [&](int32_t type) { engine.Draw(static_cast<StimulusType>(type)); };
    engine.Draw(drawn);
    // The hook fires once when the types differ and not at all when they match.
    EXPECT_EQ(form.type_changes, shown == drawn ? 0 : 1);
    const std::string window = dir / "window.bmp";
    surface.SaveToFile(window);
    EXPECT_TRUE(ReadAll(dir / "x.bmp") == ReadAll(window)) << StimulusName(shown) << " to " << StimulusName(drawn);
    // Without --previous-type the program draws once, so its picture must differ from the double
    // draw, or the option would change nothing.
    if (shown != drawn) {
      // Not the single pass's picture.
      std::vector<std::string> single = TextArgs();
      single.insert(single.end(),
                    {"--stimulus", std::string(StimulusName(drawn)), "--seed", "4321", "--out", dir / "single.bmp"});
      ASSERT_EQ(RunInProcess(single).status, 0);
      EXPECT_FALSE(ReadAll(dir / "single.bmp") == ReadAll(window));
    }
  }
}

TEST(RenderMatchesWindowDefaults, DefaultSettingsAreTheWindowsStartPicture) {
  TempDir dir;
  const auto run = RunProgram({"--seed", "45296789", "--out", dir / "start.bmp"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // A default WindowSettings with only the seed set stands for the window as it starts.
  WindowSettings window;
  window.seed = 45296789;
  EXPECT_TRUE(ReadAll(dir / "start.bmp") == WindowBmp(window, dir));
}

// Every picture of a set is the window's picture for its SN level and seed.
TEST(RenderSetMatchesWindow, EveryPictureAtItsLevelAndSeed) {
  TempDir dir;
  const auto run = RunInProcess({"--stimulus", "parallel,spiral", "--style", "lines", "--canvas-width", "200",
                                 "--canvas-height", "160", "--sn-ratio", "100:0:50", "--repeat", "2", "--seed",
                                 "4294967295", "--out", dir / "{stimulus}_{sn}_{n}.bmp"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Counting the checks makes a loop that ran short fail at the end.
  size_t checked = 0;
  for (int32_t stimulus : {kParallel, kSpiral}) {
    for (int32_t sn : {100, 50, 0}) {
      for (uint32_t n : {0u, 1u}) {
        // Only width, height and SN are set against the defaults. The seed is the repeat's derived
        // seed, the same at every level and for both types.
        WindowSettings w{
            {{Field::CanvasWidth, "200"}, {Field::CanvasHeight, "160"}, {Field::SNRatio, std::to_string(sn)}},
            stimulus,
            kLines,
            kDefaultFieldShape,
            DerivedSeed(4294967295u, n, SeedUse::Repeat)};
        const std::string file = dir / (std::string(StimulusName(static_cast<StimulusType>(stimulus))) + "_" +
                                        std::to_string(sn) + "_" + std::to_string(n) + ".bmp");
        EXPECT_TRUE(ReadAll(file) == WindowBmp(w, dir)) << file;
        ++checked;
      }
    }
  }
  // 2 types × 3 levels × 2 repeats.
  EXPECT_EQ(checked, 12u);
  // The repeats differ from each other and the levels differ at one seed.
  EXPECT_NE(ReadAll(dir / "spiral_50_0.bmp"), ReadAll(dir / "spiral_50_1.bmp"));
  EXPECT_NE(ReadAll(dir / "spiral_100_0.bmp"), ReadAll(dir / "spiral_0_0.bmp"));
}

// Qt decodes the PNG and converts it to RGB32, so each pixel is one 32-bit word comparable with
// DrawingSurface::Pixels. Rows are copied one by one from their scanlines. A file that fails to
// load is reported and gives an empty vector.
std::vector<uint32_t> DecodedPixels(const std::string& file) {
  QImage image(QString::fromStdString(file), "png");
  EXPECT_FALSE(image.isNull()) << file;
  image = image.convertToFormat(QImage::Format_RGB32);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    pixels.insert(pixels.end(), row, row + image.width());
  }
  return pixels;
}

TEST(RenderPng, DecodesToTheWindowsPixels) {
  TempDir dir;
  for (int32_t stimulus : {kSpiral, kParallel, kHyperbolic}) {
    const std::string name = std::string(StimulusName(static_cast<StimulusType>(stimulus)));
    std::vector<std::string> args = TextArgs();
    // The upper-case extension must still select PNG.
    args.insert(args.end(), {"--stimulus", name, "--seed", "777", "--out", dir / (name + ".PNG")});
    const auto run = RunInProcess(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // The first 8 bytes are the standard PNG signature.
    EXPECT_EQ(ReadAll(dir / (name + ".PNG")).substr(0, 8), "\x89PNG\r\n\x1a\n");

    DrawingSurface window;
    WindowDraw({kTexts, stimulus, kDefaultPairStyle, kDefaultFieldShape, 777}, window);
    const auto pixels = DecodedPixels(dir / (name + ".PNG"));
    // 420 × 300 = 126000 pixels.
    ASSERT_EQ(pixels.size(), size_t{420} * 300);
    EXPECT_TRUE(pixels == window.Pixels()) << name;
  }
}

// A picture that is not black and white only (none the engine draws) is
// still written exactly.
TEST(RenderPng, KeepsOtherColoursExactly) {
  TempDir dir;
  // A 5 × 3 surface with one rectangle from (1,1) to (3,3), which fills the 2 × 2 block at columns
  // and rows 1 and 2.
  DrawingSurface surface(5, 3);
  surface.Pen.Color = surface.Brush.Color = 0x3366CC;
  surface.Rectangle(1, 1, 3, 3);
  const std::vector<uint8_t> png = EncodePng(surface);
  testing::WriteAll(dir / "colour.png", std::string(png.begin(), png.end()));
  EXPECT_TRUE(DecodedPixels(dir / "colour.png") == surface.Pixels());
  // Index 5 + 1 is row 1, column 1 of the 5-wide picture, inside the rectangle, so it must decode
  // back to the pen's colour.
  EXPECT_EQ(FromPixel(DecodedPixels(dir / "colour.png")[5 + 1]), 0x3366CCu);
}

TEST(RenderOutput, FormatFollowsTheNameAndReplacesAnExistingFile) {
  TempDir dir;
  // Upper- and mixed-case extensions and a name with none. Each file already exists and must be
  // replaced.
  for (const char* name : {"a.bmp", "b", "c.BMP", "e.png", "f.Png"}) {
    testing::WriteAll(dir / name, "old content");
    const auto run =
        RunInProcess({"--seed", "5", "--canvas-width", "64", "--canvas-height", "48", "--out", dir / name});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string content = ReadAll(dir / name);
    const bool png = PictureFormatOf(name) == PictureFormat::Png;
    // The expected signature comes from PictureFormatOf, so the program must choose the same
    // format as it does for each name.
    EXPECT_EQ(content.substr(0, 2), png ? "\x89P" : "BM") << name;
    if (!png) {
      EXPECT_TRUE(
          content ==
          WindowBmp({{{Field::CanvasWidth, "64"}, {Field::CanvasHeight, "48"}}, kSpiral, kDots, kCircular, 5}, dir))
          << name;
    }
  }
  // Only the five named files remain: single pictures write no manifest and leave no other file
  // behind.
  EXPECT_EQ(dir.Listing(), (std::set<std::string>{"a.bmp", "b", "c.BMP", "e.png", "f.Png"}));
}

}  // namespace
}  // namespace vorlane::render
