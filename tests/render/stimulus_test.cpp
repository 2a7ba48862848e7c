// The research pictures: grey levels, polarity, smooth dots, apertures,
// jitter, exact coherence, the pairs file and lengths in degrees.
#include "stimulus.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "aperture.h"
#include "dot_shapes.h"
#include "option_parsing.h"
#include "option_table.h"
#include "options.h"
#include "pairs_file.h"
#include "set_plan.h"
#include "test_support.h"
#include "version.h"

namespace vorlane::render {
namespace {

using testing::CsvRows;
using testing::ReadAll;
using testing::RunInProcess;
using testing::TempDir;

// The first picture the options plan, drawn.
Stimulus Draw(std::vector<std::string> args, uint32_t seed = 7) {
  args.insert(args.end(), {"--out", "unused.png"});
  const Options options = ParseOptions(args);
  const SetPlan plan = PlanSet(options, seed);
  return DrawStimulus(options.picture, plan.pictures.front().Request());
}

uint8_t LevelAt(const GreyPicture& p, int32_t x, int32_t y) {
  return p.levels[size_t(y) * size_t(p.width) + size_t(x)];
}

// Every level is the background, the black dot's or the white dot's, exact
// for every polarity, contrast and background; opposite polarity gives each
// pair that no other pair touches one black and one white dot.
TEST(ResearchPicture, LevelsExactForEveryPolarityAndContrast) {
  for (const char* polarity : {"black", "white", "mixed", "opposite"}) {
    for (const auto& [background, contrast] : std::vector<std::pair<int, const char*>>{
             {128, "1"}, {128, "0.5"}, {200, "0.25"}, {255, "1"}, {0, "0.75"}, {77, "0.3"}}) {
      SCOPED_TRACE(std::string(polarity) + " on " + std::to_string(background) + " at " + contrast);
      const Stimulus s = Draw({"--canvas-width", "300",    "--canvas-height",  "300",
                               "--block-size-x", "30",     "--block-size-y",   "30",
                               "--dot-size",     "3",      "--shift-distance", "8",
                               "--field",        "square", "--background",     std::to_string(background),
                               "--contrast",     contrast, "--polarity",       polarity});
      const double c = std::stod(contrast);
      const uint8_t black = LevelByte(background * (1 - c)), white = LevelByte(background + (255 - background) * c);
      std::map<uint8_t, size_t> seen;
      for (uint8_t v : s.picture.levels) ++seen[v];
      const std::string p = polarity;
      std::set<uint8_t> expected{uint8_t(background)};
      if (p != "white") expected.insert(black);
      if (p != "black") expected.insert(white);
      std::set<uint8_t> got;
      for (const auto& [v, n] : seen) got.insert(v);
      EXPECT_EQ(got, expected);
      EXPECT_EQ(s.picture.two_level, std::all_of(got.begin(), got.end(), [](uint8_t v) { return v == 0 || v == 255; }));

      if (p != "opposite" || black == white) continue;
      // Squares of side 3: a pair is alone when no other drawn pair's end
      // point lies within 3 pixels of one of its own.
      const auto near = [](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        return std::abs(ax - bx) < 3 && std::abs(ay - by) < 3;
      };
      size_t checked = 0;
      for (const PairRecord& r : s.pairs) {
        if (!r.drawn || near(r.p1_x, r.p1_y, r.p2_x, r.p2_y)) continue;
        bool alone = true;
        for (const PairRecord& o : s.pairs) {
          if (&o == &r || !o.drawn) continue;
          for (auto [ox, oy] : {std::pair{o.p1_x, o.p1_y}, std::pair{o.p2_x, o.p2_y}}) {
            alone = alone && !near(ox, oy, r.p1_x, r.p1_y) && !near(ox, oy, r.p2_x, r.p2_y);
          }
        }
        if (!alone || r.p1_x < 0 || r.p1_y < 0 || r.p2_x < 0 || r.p2_y < 0 || r.p1_x + 2 >= 300 || r.p1_y + 2 >= 300 ||
            r.p2_x + 2 >= 300 || r.p2_y + 2 >= 300) {
          continue;
        }
        ASSERT_TRUE(r.polarity == kPairBlackWhite || r.polarity == kPairWhiteBlack);
        const bool p1_black = r.polarity == kPairBlackWhite;
        EXPECT_EQ(LevelAt(s.picture, r.p1_x + 1, r.p1_y + 1), p1_black ? black : white);
        EXPECT_EQ(LevelAt(s.picture, r.p2_x + 1, r.p2_y + 1), p1_black ? white : black);
        ++checked;
      }
      EXPECT_GT(checked, 50u);
    }
  }
}

// The research picture draws squares and lines as the engine does: with
// every pair a signal pair in the square field, the exact rule's picture is
// the window's, byte for byte as BMP.
// A level halfway between two bytes goes to the even one: a background of 253
// at contrast 0.5 asks for a black dot of 126.5, which is 126 (half away from
// zero would give 127), and 127.5 is 128.
TEST(ResearchPicture, LevelsHalfwayRoundToEven) {
  EXPECT_EQ(LevelByte(126.5), 126);
  EXPECT_EQ(LevelByte(127.5), 128);
  EXPECT_EQ(LevelByte(0.5), 0);
  EXPECT_EQ(LevelByte(254.5), 254);
  const Stimulus s =
      Draw({"--background", "253", "--contrast", "0.5", "--canvas-width", "60", "--canvas-height", "60"});
  std::set<uint8_t> levels(s.picture.levels.begin(), s.picture.levels.end());
  EXPECT_EQ(levels, (std::set<uint8_t>{126, 253}));
}

// The soft edge lowers contrast as a raised cosine, 0.5 - 0.5 cos(pi d / W),
// d the distance inside the edge: a quarter of the way in, 0.146 (a linear
// ramp would give 0.25), halfway 0.5, three quarters 0.854.
TEST(ResearchPicture, TheSoftEdgeIsARaisedCosine) {
  // A square field of 200 x 200: the top edge's ramp down the middle column,
  // pixel centres at d = 0.5, 1.5, ... inside; W = 8.
  const std::vector<float> envelope = ApertureEnvelope(200, 200, false, 0, 8);
  const auto at = [&](int32_t y) { return envelope[size_t(y) * 200 + 100]; };
  for (int32_t y = 0; y < 8; ++y) {
    const double d = y + 0.5;
    EXPECT_NEAR(at(y), 0.5 - 0.5 * std::cos(3.14159265358979323846 * d / 8), 1e-6) << y;
  }
  EXPECT_NEAR(at(1), 0.5 - 0.5 * std::cos(3.14159265358979323846 * 1.5 / 8), 1e-6);
  EXPECT_LT(at(1), 1.5 / 8 - 0.02);  // below the linear ramp in the first half
  EXPECT_GT(at(6), 6.5 / 8 + 0.02);  // above it in the second
  EXPECT_EQ(at(100), 1.0f);
}

TEST(ResearchPicture, SquaresAndLinesAreTheEnginesOwn) {
  TempDir dir;
  for (int32_t stimulus : {kSpiral, kParallel, kHyperbolic}) {
    for (int32_t style : {kDots, kLines}) {
      const auto run =
          RunInProcess({"--stimulus", std::string(StimulusName(static_cast<StimulusType>(stimulus))), "--style",
                        std::string(PairStyleName(style)), "--field", "square", "--coherence-rule", "exact",
                        "--dot-size", "3", "--seed", "77", "--out", dir / "exact.bmp"});
      ASSERT_EQ(run.status, 0) << run.err;
      const std::string window = testing::WindowBmp({{{Field::DotSize, "3"}}, stimulus, style, kSquare, 77}, dir);
      EXPECT_TRUE(ReadAll(dir / "exact.bmp") == window) << stimulus << " " << style;
    }
  }
}

// Mixed polarity: each pair's two dots alike, and about half the pairs white;
// positions and orientations those of the black picture.
TEST(ResearchPicture, MixedPolarityKeepsTheBlackPicturesPairs) {
  const Stimulus black = Draw({"--sn-ratio", "60"});
  const Stimulus mixed = Draw({"--sn-ratio", "60", "--polarity", "mixed", "--background", "128"});
  ASSERT_EQ(black.pairs.size(), 3600u);
  ASSERT_EQ(mixed.pairs.size(), 3600u);
  size_t white = 0;
  for (size_t k = 0; k < black.pairs.size(); ++k) {
    const PairRecord &b = black.pairs[k], &m = mixed.pairs[k];
    EXPECT_TRUE(b.p1_x == m.p1_x && b.p1_y == m.p1_y && b.p2_x == m.p2_x && b.p2_y == m.p2_y && b.angle == m.angle &&
                b.signal == m.signal && b.drawn == m.drawn);
    EXPECT_EQ(b.polarity, kPairBlack);
    ASSERT_TRUE(m.polarity == kPairBlack || m.polarity == kPairWhite);
    white += m.polarity == kPairWhite;
  }
  EXPECT_NEAR(double(white) / 3600, 0.5, 0.05);
}

// A lone pair of two dots far apart: the darkness of the picture, summed,
// is twice a disc's area or a Gaussian's integral (the square's area, by the
// width rule), within 2 %.
// At exact positions each shown dot adds its contrast times its area (a
// disc of diameter dot size, a Gaussian as dark as the square), wherever its
// centre falls between pixels, and dots add up where they meet: the
// picture's darkness is the shown dots' (no level is clipped at this
// contrast).
TEST(ResearchPicture, ExactDotsAddTheirArea) {
  for (const char* shape : {"disc", "gaussian", "square"}) {
    for (int32_t size : {2, 3, 7}) {
      SCOPED_TRACE(std::string(shape) + " " + std::to_string(size));
      const Stimulus s = Draw({"--canvas-width", "200", "--canvas-height", "200", "--field", "square", "--dot-size",
                               std::to_string(size), "--dot-shape", shape, "--positions", "exact", "--background",
                               "128", "--contrast", "0.25", "--aperture-edge", "0"},
                              5);
      double darkness = 0;
      for (uint8_t v : s.picture.levels) darkness += 128.0 - v;
      size_t shown = 0, near_edge = 0;
      for (const ExactPair& p : s.exact) {
        for (const auto& [x, y, on] :
             {std::tuple{p.p1_x, p.p1_y, p.p1_shown}, std::tuple{p.p2_x, p.p2_y, p.p2_shown}}) {
          if (!on) continue;
          ++shown;
          near_edge += x < size || y < size || x > 200 - size || y > 200 - size;
        }
      }
      ASSERT_GT(shown, 500u);
      const double area = std::string(shape) == "disc" ? 3.14159265358979 * size * size / 4 : double(size) * size;
      // Dots near the canvas's edge lose part of their area to it; bytes
      // round each pixel by up to half a level.
      const double expected = 32.0 * area * double(shown);
      EXPECT_NEAR(darkness, expected, 32.0 * area * double(near_edge) + 0.5 * 200 * 200 * 0.1 + 0.005 * expected);
    }
  }
}

TEST(ResearchPicture, SmoothDotsHaveTheirCoverage) {
  for (const char* shape : {"disc", "gaussian"}) {
    for (int32_t size : {2, 3, 6, 11}) {
      SCOPED_TRACE(std::string(shape) + " " + std::to_string(size));
      // One cell, starting at the centre: the first seed whose pair lies
      // well inside the canvas with its dots apart.
      Stimulus s;
      for (uint32_t seed = 0;; ++seed) {
        ASSERT_LT(seed, 1000u);
        s = Draw({"--canvas-width", "200", "--canvas-height", "200", "--block-size-x", "200", "--block-size-y", "200",
                  "--field", "square", "--shift-distance", "40", "--dot-size", std::to_string(size), "--dot-shape",
                  shape, "--positions", "pixels"},
                 seed);
        const PairRecord& r = s.pairs.at(0);
        const auto inside = [](int32_t v) { return v >= 20 && v < 180; };
        if (inside(r.p1_x) && inside(r.p1_y) && inside(r.p2_x) && inside(r.p2_y) &&
            std::hypot(r.p1_x - r.p2_x, r.p1_y - r.p2_y) > 2.0 * size + 8) {
          break;
        }
      }
      ASSERT_EQ(s.pairs_drawn, 1);
      double darkness = 0;
      for (uint8_t v : s.picture.levels) darkness += (255.0 - v) / 255.0;
      const double one = std::string(shape) == "disc" ? 3.14159265358979 * size * size / 4 : double(size) * size;
      EXPECT_NEAR(darkness, 2 * one, 0.02 * 2 * one);
      EXPECT_FALSE(s.picture.two_level);
    }
  }
  EXPECT_NEAR(GaussianSigma(5), 5 / std::sqrt(2 * 3.14159265358979), 1e-12);
  // A pixel that a large disc's edge cuts in the middle is half covered; one
  // deep inside wholly.
  EXPECT_NEAR(DiscCoverage(1000.5, 0.5, 1000, 0, 0), 0.5, 1e-3);
  EXPECT_NEAR(DiscCoverage(10, 10, 3, 9, 9), 1.0, 1e-6);
}

// The inner aperture keeps every dot away from the centre, at every angle
// and under both coherence rules; the soft edge only lowers contrast.
TEST(ResearchPicture, NoDotInsideTheInnerAperture) {
  for (const char* rule : {"per-pair", "exact"}) {
    for (const char* stimulus : {"spiral", "parallel", "hyperbolic"}) {
      SCOPED_TRACE(std::string(rule) + " " + stimulus);
      // On pixels, a pair is drawn when both its squares' centres keep the
      // distance.
      const Stimulus s =
          Draw({"--stimulus", stimulus, "--sn-ratio", "50", "--dot-shape", "disc", "--dot-size", "4",
                "--aperture-inner", "120", "--aperture-edge", "15", "--coherence-rule", rule, "--positions", "pixels"});
      int64_t drawn = 0;
      for (const PairRecord& r : s.pairs) {
        if (!r.drawn) continue;
        ++drawn;
        EXPECT_GE(std::hypot(r.p1_x + 2 - 300.0, r.p1_y + 2 - 300.0), 120.0);
        EXPECT_GE(std::hypot(r.p2_x + 2 - 300.0, r.p2_y + 2 - 300.0), 120.0);
      }
      EXPECT_EQ(drawn, s.pairs_drawn);
      EXPECT_GT(drawn, 2000);
      for (int32_t y = 0; y < 600; ++y) {
        for (int32_t x = 0; x < 600; ++x) {
          if (std::hypot(x + 0.5 - 300, y + 0.5 - 300) < 120) {
            ASSERT_EQ(LevelAt(s.picture, x, y), 255) << x << "," << y;
          }
        }
      }
      // At exact positions each dot is shown where its own centre keeps the
      // distance; the pixels its disc cannot reach stay the background.
      const Stimulus e = Draw({"--stimulus", stimulus, "--sn-ratio", "50", "--dot-shape", "disc", "--dot-size", "4",
                               "--aperture-inner", "120", "--aperture-edge", "15", "--coherence-rule", rule});
      size_t shown = 0;
      for (const ExactPair& p : e.exact) {
        for (const auto& [x, y, on] :
             {std::tuple{p.p1_x, p.p1_y, p.p1_shown}, std::tuple{p.p2_x, p.p2_y, p.p2_shown}}) {
          EXPECT_EQ(on, std::hypot(x - 300, y - 300) >= 120 && std::hypot(x - 300, y - 300) <= 300);
          shown += on;
        }
      }
      EXPECT_GT(shown, 4000u);
      for (int32_t y = 0; y < 600; ++y) {
        for (int32_t x = 0; x < 600; ++x) {
          // The farthest point of the pixel from the centre is within 118.
          if (std::hypot(std::max(std::fabs(x - 300.0), std::fabs(x + 1 - 300.0)),
                         std::max(std::fabs(y - 300.0), std::fabs(y + 1 - 300.0))) < 118) {
            ASSERT_EQ(LevelAt(e.picture, x, y), 255) << x << "," << y;
          }
        }
      }
    }
  }
}

// Jitter: the signal angles scatter about phi with the asked standard
// deviation; the dot field and the noise pairs stay.
TEST(ResearchPicture, JitteredSignalAnglesHaveTheAskedDeviation) {
  for (double sd : {4.0, 15.0}) {
    const Stimulus s = Draw({"--orientation-jitter", std::to_string(sd)});
    ASSERT_EQ(s.pairs.size(), 3600u);
    double sum = 0, squares = 0;
    for (const PairRecord& r : s.pairs) {
      ASSERT_TRUE(r.signal);
      sum += r.angle - 60;
      squares += (r.angle - 60) * (r.angle - 60);
    }
    const double mean = sum / 3600, deviation = std::sqrt(squares / 3600 - mean * mean);
    EXPECT_NEAR(deviation, sd, 0.05 * sd);
    EXPECT_NEAR(mean, 0, 0.1 * sd);
  }
  const Stimulus plain = Draw({"--sn-ratio", "50"});
  const Stimulus jittered = Draw({"--sn-ratio", "50", "--orientation-jitter", "5"});
  for (size_t k = 0; k < plain.pairs.size(); ++k) {
    EXPECT_EQ(plain.pairs[k].dot_x, jittered.pairs[k].dot_x);
    EXPECT_EQ(plain.pairs[k].signal, jittered.pairs[k].signal);
    if (!plain.pairs[k].signal) {
      EXPECT_EQ(plain.pairs[k].angle, jittered.pairs[k].angle);
    }
  }
}

// Exact coherence: round-half-even(N * SN / 100) signal pairs among the N
// drawn, N the same at every level, and the signal pairs of a level among
// those of every higher level.
TEST(ResearchPicture, ExactCoherenceCountsAndNestedLevels) {
  for (const char* stimulus : {"spiral", "parallel", "hyperbolic"}) {
    for (const char* field : {"circular", "square"}) {
      SCOPED_TRACE(std::string(stimulus) + " " + field);
      std::vector<std::set<size_t>> signal_sets;
      int64_t n = -1;
      for (int32_t sn : {0, 1, 37, 50, 99, 100}) {
        const Stimulus s = Draw({"--stimulus", stimulus, "--field", field, "--coherence-rule", "exact",
                                 "--orientation-jitter", "3", "--sn-ratio", std::to_string(sn)},
                                4242);
        if (n < 0) n = s.pairs_drawn;
        EXPECT_EQ(s.pairs_drawn, n);
        const double exact = double(n) * sn / 100;
        EXPECT_EQ(s.signal_pairs_drawn, int64_t(std::nearbyint(exact))) << sn;
        std::set<size_t> signal;
        for (size_t k = 0; k < s.pairs.size(); ++k) {
          if (s.pairs[k].signal) {
            EXPECT_TRUE(s.pairs[k].drawn);
            signal.insert(k);
          }
        }
        EXPECT_EQ(int64_t(signal.size()), s.signal_pairs_drawn);
        signal_sets.push_back(signal);
      }
      for (size_t a = 1; a < signal_sets.size(); ++a) {
        EXPECT_TRUE(std::includes(signal_sets[a].begin(), signal_sets[a].end(), signal_sets[a - 1].begin(),
                                  signal_sets[a - 1].end()));
      }
    }
  }
  // N = 3 at SN 50: 1.5 rounds to 2; N = 5 at SN 50: 2.5 rounds to 2.
  for (const auto& [width, expected] : std::vector<std::pair<const char*, int64_t>>{{"30", 2}, {"50", 2}}) {
    const Stimulus s = Draw({"--canvas-width", width, "--canvas-height", "10", "--field", "square", "--coherence-rule",
                             "exact", "--sn-ratio", "50"});
    EXPECT_EQ(s.signal_pairs_drawn, expected) << width;
  }
}

// A set's manifest takes its counts from the draw itself; they must be the
// counts of the pairs read back, for every pattern, style, field and level.
TEST(ResearchPicture, DrawCountsAreThePairsCounts) {
  for (const char* style : {"dots", "lines"}) {
    for (const char* field : {"circular", "square"}) {
      for (const char* shift : {"10", "300"}) {
        std::vector<std::string> args = {
            "--stimulus", "spiral,parallel,hyperbolic", "--style", style,        "--field",
            field,        "--shift-distance",           shift,     "--sn-ratio", "0:150:25",
            "--out",      "{stimulus}_{sn}.png"};
        const Options options = ParseOptions(args);
        const SetPlan plan = PlanSet(options, 99);
        StimulusDrawer read(options.picture), counted(options.picture);
        for (const Picture& p : plan.pictures) {
          const Stimulus& a = read.Draw(p.Request(), false, true);
          const Stimulus& b = counted.Draw(p.Request(), false, false);
          EXPECT_FALSE(a.pairs.empty());
          EXPECT_TRUE(b.pairs.empty());
          EXPECT_EQ(b.pairs_drawn, a.pairs_drawn) << p.file << ' ' << style << ' ' << field << ' ' << shift;
          EXPECT_EQ(b.signal_pairs_drawn, a.signal_pairs_drawn)
              << p.file << ' ' << style << ' ' << field << ' ' << shift;
        }
      }
    }
  }
}

// The pairs file holds what the picture shows: redrawing its drawn rows as
// squares gives the picture again, for the engine's picture and for a
// research picture; its end points are the engine's.
TEST(ResearchPicture, PairsFileAgreesWithThePicture) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    uint8_t background, black, white;
  };
  const std::vector<Case> cases = {
      {{"--sn-ratio", "40", "--stimulus", "parallel"}, 255, 0, 255},
      {{"--sn-ratio", "40", "--polarity", "opposite", "--background", "100", "--contrast", "0.5", "--coherence-rule",
        "exact", "--orientation-jitter", "7", "--field", "square"},
       100,
       50,
       178},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--canvas-width", "200", "--canvas-height", "160", "--seed", "99", "--out", dir / "p.bmp",
                             "--pairs", dir / "p.csv"});
    const auto run = RunInProcess(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = CsvRows(ReadAll(dir / "p.csv"));
    ASSERT_EQ(rows.size(), 1u + 20u * 16u);
    EXPECT_EQ(rows[0].size(), 16u);
    DrawingSurface redrawn(200, 160);
    const auto grey = [](uint8_t v) { return Color(v) * 0x010101u; };
    redrawn.Pen.Color = redrawn.Brush.Color = grey(c.background);
    redrawn.Fill(grey(c.background));
    for (size_t k = 1; k < rows.size(); ++k) {
      const auto& r = rows[k];
      if (r[12] != "1") continue;
      EXPECT_EQ(r[14], "1");  // on pixels a drawn pair shows both dots
      EXPECT_EQ(r[15], "1");
      const std::string& polarity = r[13];
      const auto draw = [&](int32_t x, int32_t y, bool is_black) {
        redrawn.Pen.Color = redrawn.Brush.Color = grey(is_black ? c.black : c.white);
        redrawn.Rectangle(x, y, x + 2, y + 2);
      };
      draw(std::stoi(r[6]), std::stoi(r[7]), polarity == "black" || polarity == "black-white");
      draw(std::stoi(r[8]), std::stoi(r[9]), polarity == "black" || polarity == "white-black");
    }
    const std::string bmp = dir / "redrawn.bmp";
    redrawn.SaveToFile(bmp);
    EXPECT_TRUE(ReadAll(bmp) == ReadAll(dir / "p.bmp"));
  }
  // The engine's end points, for the engine's picture.
  DrawingSurface surface;
  vorlane::MemoryForm form;
  form.Set(Field::CanvasWidth, "200");
  form.Set(Field::CanvasHeight, "160");
  form.Set(Field::SNRatio, "40");
  FixedClock clock(99);
  RandomSource random(clock);
  PatternEngine engine(form, surface, random);
  engine.Draw(kSpiral);
  const Stimulus s = Draw({"--canvas-width", "200", "--canvas-height", "160", "--sn-ratio", "40"}, 99);
  for (const PairRecord& r : s.pairs) {
    EXPECT_EQ(r.p1_x, engine.Dots().P1X(r.column, r.row));
    EXPECT_EQ(r.p2_y, engine.Dots().P2Y(r.column, r.row));
    EXPECT_EQ(r.dot_x, engine.Dots().DotX(r.column, r.row));
  }
}

// Lengths in degrees give the picture of their pixel equivalents: rounded
// half to even, but for the shift and dot size at exact positions, which
// keep their fractions.
TEST(ResearchPicture, DegreesGiveThePictureOfTheirPixels) {
  EXPECT_EQ(DegreesToPixels(1.25, 2), 2);  // 2.5
  EXPECT_EQ(DegreesToPixels(1.75, 2), 4);  // 3.5
  EXPECT_EQ(DegreesToPixels(0.25, 40), 10);
  EXPECT_EQ(DegreesToPixels(-0.5, 5), -2);  // -2.5
  EXPECT_FALSE(DegreesToPixels(1e9, 40).has_value());

  TempDir dir;
  const auto in_degrees = RunInProcess({"--pixels-per-degree",
                                        "40",
                                        "--canvas-width",
                                        "10deg",
                                        "--canvas-height",
                                        "7.5deg",
                                        "--block-size-x",
                                        "0.25deg",
                                        "--block-size-y",
                                        "0.3deg",
                                        "--dot-size",
                                        "0.0625deg",
                                        "--shift-distance",
                                        "0.3125deg",
                                        "--aperture-inner",
                                        "1.5deg",
                                        "--aperture-edge",
                                        "0.2deg",
                                        "--fixation",
                                        "0.2deg",
                                        "--dot-shape",
                                        "gaussian",
                                        "--background",
                                        "128",
                                        "--seed",
                                        "3",
                                        "--out",
                                        dir / "deg.png",
                                        "--manifest",
                                        dir / "deg.csv"});
  ASSERT_EQ(in_degrees.status, 0) << in_degrees.err;
  const auto in_pixels = RunInProcess({"--canvas-width",
                                       "400",
                                       "--canvas-height",
                                       "300",
                                       "--block-size-x",
                                       "10",
                                       "--block-size-y",
                                       "12",
                                       "--dot-size",
                                       "2.5",
                                       "--shift-distance",
                                       "12.5",
                                       "--aperture-inner",
                                       "60",
                                       "--aperture-edge",
                                       "8",
                                       "--fixation",
                                       "8",
                                       "--dot-shape",
                                       "gaussian",
                                       "--background",
                                       "128",
                                       "--seed",
                                       "3",
                                       "--out",
                                       dir / "px.png"});
  ASSERT_EQ(in_pixels.status, 0) << in_pixels.err;
  EXPECT_TRUE(testing::WithoutPngText(ReadAll(dir / "deg.png")) == testing::WithoutPngText(ReadAll(dir / "px.png")));
  // The manifest records both.
  const auto rows = CsvRows(ReadAll(dir / "deg.csv"));
  ASSERT_EQ(rows.size(), 2u);
  std::map<std::string, std::string> line;
  for (size_t k = 0; k < rows[0].size(); ++k) line[rows[0][k]] = rows[1][k];
  EXPECT_EQ(line["dot_size"], "2.5");
  EXPECT_EQ(line["dot_size_deg"], "0.0625");
  EXPECT_EQ(line["shift_distance"], "12.5");
  EXPECT_EQ(line["shift_distance_deg"], "0.3125");
  EXPECT_EQ(line["aperture_inner"], "60");
  EXPECT_EQ(line["aperture_inner_deg"], "1.5");
  EXPECT_EQ(line["pixels_per_degree"], "40");
  EXPECT_EQ(line["phi"], "60");
  EXPECT_EQ(line["dot_shape"], "gaussian");
}

// Research pictures go out as grey: PNG and TIFF at 8 bits, or 1 bit when
// only black and white occur, and a BMP that holds each level in all three
// colours; the engine's picture keeps its format.
TEST(ResearchPicture, GreyFilesInEveryFormat) {
  TempDir dir;
  const std::vector<std::string> common = {"--canvas-width", "90",   "--canvas-height", "70", "--background", "128",
                                           "--dot-shape",    "disc", "--dot-size",      "3",  "--seed",       "11",
                                           "--out"};
  for (const char* name : {"g.png", "g.tif", "g.TIFF", "g.bmp"}) {
    std::vector<std::string> args = common;
    args.push_back(dir / name);
    const auto run = RunInProcess(args);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const QImage png(QString::fromStdString(dir / "g.png"));
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.format(), QImage::Format_Grayscale8);
  for (const char* name : {"g.tif", "g.TIFF", "g.bmp"}) {
    const QImage other(QString::fromStdString(dir / name));
    ASSERT_FALSE(other.isNull()) << name;
    EXPECT_TRUE(other.convertToFormat(QImage::Format_Grayscale8) == png) << name;
  }
  // Two-level research pictures take one bit in TIFF and PNG alike.
  for (const char* name : {"m.tif", "m.png"}) {
    ASSERT_EQ(
        RunInProcess({"--canvas-width", "40", "--coherence-rule", "exact", "--seed", "1", "--out", dir / name}).status,
        0);
  }
  const QImage mono_tiff(QString::fromStdString(dir / "m.tif"));
  const QImage mono_png(QString::fromStdString(dir / "m.png"));
  EXPECT_EQ(mono_tiff.depth(), 1);
  EXPECT_EQ(mono_png.depth(), 1);
  EXPECT_TRUE(mono_png.convertToFormat(QImage::Format_Grayscale8) ==
              mono_tiff.convertToFormat(QImage::Format_Grayscale8));
}

// The manifest records the version, the new options, the realised counts
// and the command line.
TEST(ResearchPicture, ManifestRecordsOptionsCountsAndCommandLine) {
  TempDir dir;
  const std::vector<std::string> args = {"--canvas-width",
                                         "100",
                                         "--canvas-height",
                                         "100",
                                         "--sn-ratio",
                                         "0:50:50",
                                         "--coherence-rule",
                                         "exact",
                                         "--polarity",
                                         "opposite",
                                         "--contrast",
                                         "0.5",
                                         "--seed",
                                         "8",
                                         "--out",
                                         dir / "c{sn}.png",
                                         "--pairs",
                                         dir / "c{sn} pairs.csv"};
  const auto run = RunInProcess(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = CsvRows(ReadAll(dir / "manifest.csv"));
  ASSERT_EQ(rows.size(), 3u);
  std::vector<std::map<std::string, std::string>> lines(2);
  for (size_t l = 0; l < 2; ++l) {
    ASSERT_EQ(rows[l + 1].size(), rows[0].size());
    for (size_t k = 0; k < rows[0].size(); ++k) lines[l][rows[0][k]] = rows[l + 1][k];
  }
  EXPECT_EQ(lines[1]["version"], std::string(kVersion));
  EXPECT_EQ(lines[1]["polarity"], "opposite");
  EXPECT_EQ(lines[1]["contrast"], "0.5");
  EXPECT_EQ(lines[1]["coherence_rule"], "exact");
  EXPECT_EQ(lines[1]["pairs_file"], "c50 pairs.csv");
  EXPECT_EQ(lines[0]["signal_pairs_drawn"], "0");
  const int64_t n = std::stoll(lines[1]["pairs_drawn"]);
  EXPECT_EQ(lines[0]["pairs_drawn"], lines[1]["pairs_drawn"]);
  EXPECT_EQ(std::stoll(lines[1]["signal_pairs_drawn"]), int64_t(std::nearbyint(n * 0.5)));
  std::string command = "vorlane-render";
  // Arguments with shell characters (space, braces) in single quotes.
  for (const std::string& a : args) command += " " + (a.find_first_of(" {}") == std::string::npos ? a : "'" + a + "'");
  EXPECT_EQ(lines[0]["command_line"], command);
}

}  // namespace
}  // namespace vorlane::render
