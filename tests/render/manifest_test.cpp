/*
 * Checks the CSV manifest the renderer writes for its pictures by running the program in process
 * on a temporary folder and comparing the file's text. A set runs stimulus types, then SN levels,
 * then repeats, one line per picture, and each seed comes from DerivedSeed by repeat index alone.
 * File names are relative to the manifest's folder and CSV-quoted. A single picture gets a
 * manifest only when --manifest asks, and a line given back as options remakes its picture byte
 * for byte.
 */
#include "manifest.h"

#include <gtest/gtest.h>

#include <string>

#include "seeds.h"
#include "test_support.h"

namespace vorlane::render {
namespace {

using testing::FirstColumns;
using testing::ReadAll;
using testing::RunInProcess;
using testing::TempDir;

TEST(RenderManifest, OneLinePerPictureWithEverySettingAndSeed) {
  TempDir dir;
  // Each text must be read as it appears in the expected file: "$1E" is hexadecimal and is
  // recorded as 30, " 6" loses its space, -2 stays negative, and 4294967295 is the largest 32-bit
  // seed. "10:0:10" steps down from 10 to 0 by 10, both ends included, so the levels are 10 then
  // 0.
  const auto run = RunInProcess({"--stimulus",
                                 "hyperbolic,spiral",
                                 "--style",
                                 "lines",
                                 "--field",
                                 "square",
                                 "--canvas-width",
                                 "40",
                                 "--canvas-height",
                                 "$1E",
                                 "--block-size-x",
                                 "4",
                                 "--block-size-y",
                                 "5",
                                 "--dot-size",
                                 "-2",
                                 "--shift-distance",
                                 " 6",
                                 "--phi",
                                 "45",
                                 "--sn-ratio",
                                 "10:0:10",
                                 "--repeat",
                                 "2",
                                 "--seed",
                                 "4294967295",
                                 "--out",
                                 dir / "{stimulus}-{sn}-{n}.bmp"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The repeats' seeds, derived from the one given.
  const std::string s0 = std::to_string(DerivedSeed(4294967295u, 0, SeedUse::Repeat));
  const std::string s1 = std::to_string(DerivedSeed(4294967295u, 1, SeedUse::Repeat));
  // Lines run hyperbolic before spiral as given, level 10 before 0, and repeat 0 before 1. s0 and
  // s1 recur at every level and for both stimuli because only the repeat index feeds DerivedSeed.
  EXPECT_EQ(FirstColumns(ReadAll(dir / "manifest.csv"), 14),
            "file,stimulus,style,field,canvas_width,canvas_height,block_size_x,block_size_y,dot_size,shift_distance,"
            "phi,sn_ratio,seed,n\n"
            "hyperbolic-10-0.bmp,hyperbolic,lines,square,40,30,4,5,-2,6,45,10," +
                s0 +
                ",0\n"
                "hyperbolic-10-1.bmp,hyperbolic,lines,square,40,30,4,5,-2,6,45,10," +
                s1 +
                ",1\n"
                "hyperbolic-0-0.bmp,hyperbolic,lines,square,40,30,4,5,-2,6,45,0," +
                s0 +
                ",0\n"
                "hyperbolic-0-1.bmp,hyperbolic,lines,square,40,30,4,5,-2,6,45,0," +
                s1 +
                ",1\n"
                "spiral-10-0.bmp,spiral,lines,square,40,30,4,5,-2,6,45,10," +
                s0 +
                ",0\n"
                "spiral-10-1.bmp,spiral,lines,square,40,30,4,5,-2,6,45,10," +
                s1 +
                ",1\n"
                "spiral-0-0.bmp,spiral,lines,square,40,30,4,5,-2,6,45,0," +
                s0 +
                ",0\n"
                "spiral-0-1.bmp,spiral,lines,square,40,30,4,5,-2,6,45,0," +
                s1 + ",1\n");
  // Eight pictures, one per expansion of the name, plus a manifest named manifest.csv placed
  // beside them when no --manifest is given.
  EXPECT_EQ(dir.Listing(), (std::set<std::string>{"manifest.csv", "hyperbolic-10-0.bmp", "hyperbolic-10-1.bmp",
                                                  "hyperbolic-0-0.bmp", "hyperbolic-0-1.bmp", "spiral-10-0.bmp",
                                                  "spiral-10-1.bmp", "spiral-0-0.bmp", "spiral-0-1.bmp"}));
}

// Files are named relative to the manifest's folder; names that hold a comma
// or a quote are quoted.
TEST(RenderManifest, RelativeNamesAndCsvQuoting) {
  TempDir dir;
  testing::fs::create_directory(dir / "pictures");
  testing::fs::create_directory(dir / "lists");
  // The comma forces quotes around the field and each quote inside is doubled. With one repeat the
  // seed 9 is used as given, both in the {seed} expansion and in the seed column.
  const auto run =
      RunInProcess({"--canvas-width", "20", "--canvas-height", "20", "--sn-ratio", "0:50:50", "--seed", "9", "--out",
                    dir / "pictures/sn {sn}, \"{seed}\".png", "--manifest", dir / "lists/set.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // lists and pictures are sibling folders, so each file name starts with ../.
  EXPECT_EQ(FirstColumns(ReadAll(dir / "lists/set.csv"), 14),
            "file,stimulus,style,field,canvas_width,canvas_height,block_size_x,block_size_y,dot_size,shift_distance,"
            "phi,sn_ratio,seed,n\n"
            "\"../pictures/sn 0, \"\"9\"\".png\",spiral,dots,circular,20,20,10,10,2,10,60,0,9,0\n"
            "\"../pictures/sn 50, \"\"9\"\".png\",spiral,dots,circular,20,20,10,10,2,10,60,50,9,0\n");
}

TEST(RenderManifest, OnlyForSetsOrWhenAskedFor) {
  TempDir dir;
  ASSERT_EQ(RunInProcess({"--canvas-width", "20", "--out", dir / "one.bmp"}).status, 0);
  EXPECT_EQ(dir.Listing(), std::set<std::string>{"one.bmp"});

  ASSERT_EQ(
      RunInProcess({"--canvas-width", "20", "--seed", "3", "--out", dir / "two.bmp", "--manifest", dir / "two.csv"})
          .status,
      0);
  // Unset settings show their defaults, among them a canvas height of 600 and SN 100.
  EXPECT_EQ(FirstColumns(ReadAll(dir / "two.csv"), 14),
            "file,stimulus,style,field,canvas_width,canvas_height,block_size_x,block_size_y,dot_size,shift_distance,"
            "phi,sn_ratio,seed,n\n"
            "two.bmp,spiral,dots,circular,20,600,10,10,2,10,60,100,3,0\n");
}

// A line of the manifest, given back as options, makes the same picture.
TEST(RenderManifest, ALineRemakesItsPicture) {
  TempDir dir;
  // No --seed is given, so 61234567, passed as the third argument, is taken as the seed the run
  // drew.
  ASSERT_EQ(RunInProcess({"--stimulus", "parallel", "--canvas-width", "90", "--canvas-height", "70", "--sn-ratio",
                          "20:40:20", "--repeat", "2", "--out", dir / "s{sn}n{n}.bmp"},
                         false, 61234567)
                .status,
            0);
  // The second line's picture, from its own seed (derived from the drawn one).
  const std::string seed = std::to_string(DerivedSeed(61234567, 1, SeedUse::Repeat));
  // The second repeat's line is replayed as one picture, with SN 20 alone and its derived seed,
  // which a single picture uses unchanged.
  ASSERT_EQ(RunInProcess({"--stimulus", "parallel", "--canvas-width", "90", "--canvas-height", "70", "--sn-ratio", "20",
                          "--seed", seed, "--out", dir / "again.bmp"})
                .status,
            0);
  // The leading newline makes the match start a line.
  EXPECT_NE(FirstColumns(ReadAll(dir / "manifest.csv"), 14)
                .find("\ns20n1.bmp,parallel,dots,circular,90,70,10,10,2,10,60,20," + seed + ",1\n"),
            std::string::npos);
  // Equal raw bytes show the manifest's settings and seed are enough to remake the picture.
  EXPECT_TRUE(ReadAll(dir / "again.bmp") == ReadAll(dir / "s20n1.bmp"));
}

}  // namespace
}  // namespace vorlane::render
