// Frame sequences: the stacks and frame files of --frames against the single
// pictures of the frame seeds, pairs that live --lifetime frames, the
// refusals of what a sequence cannot be written to, and videos decoded back.
#include "frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "one_picture.h"
#include "pair_lifetimes.h"
#include "stack_encoder.h"
#include "test_support.h"

#ifdef VORLANE_VIDEO
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#endif

namespace vorlane::render {
namespace {

using testing::CsvRows;
using testing::ReadAll;
using testing::RunInProcess;
using testing::TempDir;

// Base seed for every test here; a sequence's frame f is expected to be the single picture drawn
// with FrameSeed(kSeed, f), so the tests that compare the two must both start from it.
constexpr uint32_t kSeed = 4242;

// Turns keyword and value pairs into PictureSettings through SettingsOfKeywords, so a test can
// build the settings of a single picture the way the keyword interface does and compare them with
// a run of the command line.
PictureSettings Settings(const std::vector<std::pair<std::string, OptionValue>>& keywords) {
  return SettingsOfKeywords(keywords);
}

// The frames of an NPY stack as written: checks its header names numpy's
// uint8 array of frames x rows x columns, and that the data starts aligned.
std::vector<std::vector<uint8_t>> ReadNpy(const std::string& bytes, uint32_t frames, int32_t rows, int32_t columns) {
  // The header is built by the same NpyHeader the writer uses, so comparing the file's first bytes
  // with it checks the exact header, dtype and shape together.
  const std::string header = NpyHeader(frames, rows, columns);
  EXPECT_EQ(bytes.compare(0, header.size(), header), 0);
  // A header whose length is a multiple of 64 puts the first frame's bytes on an aligned offset.
  EXPECT_EQ(header.size() % 64, 0u);
  const size_t size = size_t(rows) * size_t(columns);
  // Expected size is the header plus frames x rows x columns bytes; for example, 100 frames of 30
  // x 40 give 120,000 bytes after the header.
  EXPECT_EQ(bytes.size(), header.size() + frames * size);
  std::vector<std::vector<uint8_t>> out;
  // Stops at the last whole frame the bytes hold, so a short file gives fewer frames (caught by
  // the callers' size checks) rather than a read past the end.
  for (uint32_t f = 0; f < frames && header.size() + (f + 1) * size <= bytes.size(); ++f) {
    const char* at = bytes.data() + header.size() + f * size;
    out.emplace_back(at, at + size);
  }
  return out;
}

// A 100-frame stack of each type, drawn on the engine's pixels and at exact
// positions, equals frame by frame the single pictures of the frame seeds.
struct StackCase {
  const char* stimulus;
  std::vector<std::string> options;
};

// Parameterised by StackCase: a stimulus type plus extra flag and value pairs that are passed to
// the run and, converted to keywords, to the single pictures.
class StackOfFrameSeeds : public ::testing::TestWithParam<StackCase> {};

TEST_P(StackOfFrameSeeds, EqualsThePicturesOfTheFrameSeeds) {
  TempDir dir;
  constexpr uint32_t kFrames = 100;
  std::vector<std::string> args{
      "--stimulus", GetParam().stimulus,   "--canvas-width", "40",  "--canvas-height", "30",
      "--seed",     std::to_string(kSeed), "--frames",       "100", "--out",           dir / "s.npy"};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  const auto run = RunInProcess(args);
  ASSERT_EQ(run.status, 0) << run.err;
  // Frames x rows x columns is 100 x 30 x 40 here, matching --canvas-height 30 and --canvas-width
  // 40.
  const auto frames = ReadNpy(ReadAll(dir / "s.npy"), kFrames, 30, 40);
  ASSERT_EQ(frames.size(), kFrames);
  std::vector<std::pair<std::string, OptionValue>> keywords{
      {"stimulus", std::string(GetParam().stimulus)}, {"canvas_width", int64_t{40}}, {"canvas_height", int64_t{30}}};
  // Rebuilds keywords from the extra options, which must come as flag and value pairs:
  // "--dot-shape" "disc" becomes keyword dot_shape with the string "disc", and numbers stay
  // strings for SettingsOfKeywords to read.
  for (size_t k = 0; k + 1 < GetParam().options.size(); k += 2) {
    std::string keyword = GetParam().options[k].substr(2);
    std::replace(keyword.begin(), keyword.end(), '-', '_');
    keywords.emplace_back(keyword, GetParam().options[k + 1]);
  }
  PictureSettings settings = Settings(keywords);
  std::set<std::vector<uint8_t>> distinct;
  for (uint32_t f = 0; f < kFrames; ++f) {
    // No lifetime is given, so each frame stands alone: it must equal a single picture drawn from
    // the settings with only the seed replaced by that frame's seed.
    settings.seed = FrameSeed(kSeed, f);
    EXPECT_EQ(frames[f], DrawOnePicture(settings, false).stimulus.picture.levels) << "frame " << f;
    distinct.insert(frames[f]);
  }
  // Fresh patterns: no two frames alike.
  EXPECT_EQ(distinct.size(), kFrames);
}

INSTANTIATE_TEST_SUITE_P(
    EachType, StackOfFrameSeeds,
    ::testing::Values(StackCase{"spiral", {}}, StackCase{"parallel", {}}, StackCase{"hyperbolic", {}},
                      StackCase{"spiral", {"--dot-shape", "disc", "--sn-ratio", "40", "--shift-distance", "4",
                                           "--block-size-x", "4", "--block-size-y", "4"}},
                      StackCase{"hyperbolic", {"--dot-shape", "gaussian", "--polarity", "mixed", "--shift-distance",
                                               "3", "--block-size-x", "4", "--block-size-y", "4"}}));

// The {frame} in --out and --pairs makes one picture file and one pairs file per frame, each with
// its own line in manifest.csv in the same folder.
TEST(FrameFiles, EachFrameFileHoldsItsFrameAndHasItsManifestLine) {
  TempDir dir;
  const auto ok =
      RunInProcess({"--canvas-width", "40", "--canvas-height", "30", "--seed", std::to_string(kSeed), "--frames", "3",
                    "--frame-rate", "59.94", "--out", dir / "f{frame}.tif", "--pairs", dir / "f{frame}.csv"});
  ASSERT_EQ(ok.status, 0) << ok.err;
  const auto rows = CsvRows(ReadAll(dir / "manifest.csv"));
  std::map<std::string, size_t> column;
  // Columns are looked up by their header name, so the checks do not depend on the manifest's
  // column order.
  for (size_t c = 0; c < rows[0].size(); ++c) column[rows[0][c]] = c;
  for (uint32_t f = 0; f < 3; ++f) {
    const auto& row = rows[1 + f];
    EXPECT_EQ(row[column["file"]], "f" + std::to_string(f) + ".tif");
    EXPECT_EQ(row[column["frames"]], "3");
    EXPECT_EQ(row[column["frame"]], std::to_string(f));
    EXPECT_EQ(row[column["frame_seed"]], std::to_string(FrameSeed(kSeed, f)));
    EXPECT_EQ(row[column["seed"]], std::to_string(kSeed));
    EXPECT_EQ(row[column["frame_rate"]], "59.94");
    // With no --lifetime given, the manifest's lifetime column is empty.
    EXPECT_EQ(row[column["lifetime"]], "");
    const auto pairs = CsvRows(ReadAll(dir / ("f" + std::to_string(f) + ".csv")));
    // Each frame's pairs file starts with a frame column whose first data row holds that frame's
    // number.
    EXPECT_EQ(pairs[0][0], "frame");
    EXPECT_EQ(pairs[1][0], std::to_string(f));
  }
}

// A set of one stack shows its frames as a set shows its pictures, the last
// on a line of its own; a set of several stacks shows its pictures only.
// Its pairs file, which waits on disk as the frames come, has every frame.
TEST(FrameStacks, OneLongStackShowsItsFramesProgress) {
  TempDir dir;
  for (const char* extension : {".npy", ".tif"}) {
    const auto one = RunInProcess({"--canvas-width", "40", "--canvas-height", "30", "--seed", "5", "--frames", "300",
                                   "--out", dir / (std::string("one") + extension), "--pairs", dir / "one.csv"},
                                  true);
    ASSERT_EQ(one.status, 0) << one.err;
    // Progress rewrites one line with \r; with 300 frames and at most a hundred steps, every third
    // frame is shown, so frame 3 appears and frame 2 does not.
    EXPECT_NE(one.err.find("\rvorlane-render: frame 3 of 300"), std::string::npos) << one.err;
    // The last frame's progress ends with a newline, leaving it on a line of its own.
    EXPECT_NE(one.err.find("\rvorlane-render: frame 300 of 300\n"), std::string::npos);
    EXPECT_EQ(one.err.find("frame 2 of 300"), std::string::npos);  // a hundred steps at most
    const auto rows = CsvRows(ReadAll(dir / "one.csv"));
    ASSERT_GE(rows.size(), 2u);
    // The last pairs row belongs to frame 299, the last of the 300, so the pairs file holds every
    // frame once the run has finished.
    EXPECT_EQ(rows.back()[0], "299");
  }
  // --sn-ratio 0:100:100 gives two levels, 0 and 100, so {sn} makes two stacks, two0.npy and
  // two100.npy; progress then counts pictures (2 of 2), not frames.
  const auto two = RunInProcess({"--canvas-width", "40", "--canvas-height", "30", "--seed", "5", "--frames", "3",
                                 "--sn-ratio", "0:100:100", "--out", dir / "two{sn}.npy"},
                                true);
  ASSERT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(two.err.find("frame"), std::string::npos) << two.err;
  EXPECT_NE(two.err.find("picture 2 of 2"), std::string::npos) << two.err;
}

TEST(FrameStacks, AStackHasAManifestLinePerFrameAndOnePairsFileWithAFrameColumn) {
  TempDir dir;
  const auto run = RunInProcess({"--canvas-width", "40", "--canvas-height", "30", "--seed", std::to_string(kSeed),
                                 "--frames", "4", "--dot-shape", "disc", "--lifetime", "2", "--sn-ratio", "0:100:100",
                                 "--shift-distance", "4", "--out", dir / "s{sn}.npy", "--pairs", dir / "s{sn}.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = CsvRows(ReadAll(dir / "manifest.csv"));
  // Four frames at each of the two levels give eight manifest lines after the header row.
  ASSERT_GE(rows.size(), 9u);
  std::map<std::string, size_t> column;
  for (size_t c = 0; c < rows[0].size(); ++c) column[rows[0][c]] = c;
  for (size_t k = 0; k < 8; ++k) {
    // Lines follow the levels in order: frames 0 to 3 of s0.npy, then frames 0 to 3 of s100.npy.
    EXPECT_EQ(rows[1 + k][column["file"]], k < 4 ? "s0.npy" : "s100.npy");
    EXPECT_EQ(rows[1 + k][column["frame"]], std::to_string(k % 4));
    EXPECT_EQ(rows[1 + k][column["lifetime"]], "2");
  }
  const auto pairs = CsvRows(ReadAll(dir / "s100.csv"));
  std::set<std::string> frames;
  for (size_t k = 1; k < pairs.size(); ++k) {
    // Only rows with more than one field are taken, so a row with a single field does not add a
    // frame.
    if (pairs[k].size() > 1) frames.insert(pairs[k][0]);
  }
  EXPECT_EQ(frames, (std::set<std::string>{"0", "1", "2", "3"}));
}

// What a sequence cannot be written to, or drawn with: refused before any
// file is written, with a message that names the way out.
struct Refusal {
  std::vector<std::string> args;
  int status;
  const char* message;
};

class SequenceRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(SequenceRefusals, AreRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  std::vector<std::string> args{"--canvas-width", "40", "--canvas-height", "30", "--seed", "1"};
  // An argument that starts with @ becomes a path in the temporary folder, so every file a refused
  // run could write would land where Listing() looks.
  for (const std::string& a : GetParam().args) args.push_back(a.rfind("@", 0) == 0 ? dir / a.substr(1) : a);
  const auto run = RunInProcess(args);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  // An empty folder shows the refusal came before any file was written.
  EXPECT_TRUE(dir.Listing().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceRefusals,
    ::testing::Values(
        Refusal{{"--frames", "3", "--out", "@a.png"}, 2, "number the 3 frames with {frame}"},
        Refusal{{"--out", "@a.npy"}, 2, "holds a stack of frames: give --frames"},
        Refusal{{"--frames", "3", "--out", "@a{frame}.npy"}, 2, "leave {frame} out"},
        Refusal{{"--out", "@a{frame}.png"}, 2, "{frame} numbers the frames of --frames"},
        Refusal{{"--lifetime", "2", "--dot-shape", "disc", "--out", "@a.png"}, 2, "--lifetime: is the life of pairs"},
        Refusal{{"--frame-rate", "30", "--out", "@a.png"}, 2, "--frame-rate: is the rate"},
        Refusal{{"--frames", "3", "--lifetime", "2", "--out", "@a.npy"}, 1, "needs pairs at exact positions"},
        Refusal{{"--frames", "3", "--dot-shape", "disc", "--min-distance", "5", "--out", "@a.npy"},
                1,
                "--min-distance: 5 pixels keeps spiral pairs' centres 17.5 pixels apart, which holds at most 0.00332 "
                "dots per square pixel; 0.02 are asked"},
        Refusal{{"--frames", "3", "--out", "@a.npy", "--pairs", "@p{frame}.csv"}, 2, "a stack's pairs file"},
        Refusal{{"--frames", "0", "--out", "@a.npy"}, 2, "a whole number of frames from 1 to 100000"},
        Refusal{{"--frames", "2", "--frame-rate", "0", "--out", "@a.npy"}, 2, "above 0 and at most 1000"}));

// Pairs that live L frames: each slot's pair stays put for exactly L frames
// (the first ones L - (slot mod L)), then moves; roles never change, and
// with the exact rule every frame has exactly the level's share of signal
// pairs among those in the aperture.
TEST(LivingPairs, EachPairLivesItsFramesInPlaceAndTheSignalCountIsExact) {
  const PictureSettings settings = Settings({{"canvas_width", int64_t{120}},
                                             {"canvas_height", int64_t{100}},
                                             {"dot_shape", std::string("disc")},
                                             {"coherence_rule", std::string("exact")},
                                             {"sn_ratio", int64_t{30}},
                                             {"orientation_jitter", int64_t{5}}});
  StimulusDrawer drawer(settings);
  const PictureSpec request{kSpiral, SnLevel{"30", 30}, kSeed};
  // Lifetime 1 moves every slot's pair each frame; 4 and 7 give staggered lives of several frames.
  for (uint32_t lifetime : {1u, 4u, 7u}) {
    SCOPED_TRACE(lifetime);
    LivingPairs living(drawer.LayoutOf(request), kSeed, lifetime);
    std::vector<ExactPair> previous = living.At(0);
    ASSERT_GT(previous.size(), 40u);
    // Frame 0 counts as each pair's first frame of life, so ages start at 1.
    std::vector<uint32_t> age(previous.size(), 1);  // frames each slot's pair has lived
    int64_t counted0 = 0, signal0 = 0;
    for (const ExactPair& p : previous) counted0 += p.counted, signal0 += p.counted && p.signal;
    // round-half-even(counted * 30 / 100)
    EXPECT_EQ(signal0, (counted0 * 30 + 50) / 100 - ((counted0 * 30) % 100 == 50 && ((counted0 * 30) / 100) % 2 == 0));
    size_t replaced_total = 0;
    for (uint32_t f = 1; f < 30; ++f) {
      const std::vector<ExactPair> pairs = living.At(f);
      ASSERT_EQ(pairs.size(), previous.size());
      int64_t counted = 0, signal = 0;
      size_t replaced = 0;
      for (size_t i = 0; i < pairs.size(); ++i) {
        const ExactPair &p = pairs[i], &q = previous[i];
        counted += p.counted;
        signal += p.counted && p.signal;
        EXPECT_EQ(p.signal, q.signal);
        EXPECT_EQ(p.counted, q.counted);
        const bool moved = p.dot_x != q.dot_x || p.dot_y != q.dot_y;
        // Slot i moves at frames where f + (i mod L) is a multiple of L; with L = 4, slot 1 moves
        // at frames 3, 7, 11 and so on.
        const bool due = (f + i % lifetime) % lifetime == 0;
        EXPECT_EQ(moved, due) << "slot " << i << " frame " << f;
        if (moved) {
          // Its life was L frames, or the first, shorter one.
          EXPECT_EQ(age[i], age[i] == lifetime ? lifetime : lifetime - i % lifetime) << "slot " << i;
          age[i] = 1;
          ++replaced;
        } else {
          ++age[i];
          // A living pair keeps its place and its angle.
          EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0) << "slot " << i << " frame " << f;
        }
      }
      EXPECT_EQ(counted, counted0);
      EXPECT_EQ(signal, signal0);
      // Staggered: a 1/L share each frame, to one pair.
      EXPECT_LE(replaced, pairs.size() / lifetime + 1);
      EXPECT_GE(replaced, pairs.size() / lifetime);
      replaced_total += replaced;
      previous = pairs;
    }
    EXPECT_GT(replaced_total, 0u);
  }
}

TEST(LivingPairs, FrameZeroIsTheFreshFrameAndLifetimeOneIsTheFreshSequence) {
  const PictureSettings settings = Settings({{"canvas_width", int64_t{60}},
                                             {"canvas_height", int64_t{50}},
                                             {"dot_shape", std::string("gaussian")},
                                             {"sn_ratio", int64_t{50}}});
  const PictureSpec request{kHyperbolic, SnLevel{"50", 50}, kSeed};
  // Three drawers on the same settings: lifetime 0, lifetime 1, and lifetime 4, which should match
  // the other two only at frame 0.
  FrameDrawer fresh(settings, 0), one(settings, 1), four(settings, 4);
  for (uint32_t f = 0; f < 5; ++f) {
    const std::vector<uint8_t> expected = fresh.Draw(request, f, true, false).picture.levels;
    EXPECT_EQ(one.Draw(request, f, true, false).picture.levels, expected);
    if (f == 0) {
      EXPECT_EQ(four.Draw(request, f, true, false).picture.levels, expected);
    }
  }
  // Asked for out of order, a frame with lifetimes is the same.
  const std::vector<uint8_t> third = four.Draw(request, 3, true, false).picture.levels;
  // Drawing frame 4 in between, and a new drawer, must both leave frame 3 unchanged: a frame
  // depends only on the settings, the request and its index.
  four.Draw(request, 4, true, false);
  EXPECT_EQ(four.Draw(request, 3, true, false).picture.levels, third);
  FrameDrawer again(settings, 4);
  EXPECT_EQ(again.Draw(request, 3, true, false).picture.levels, third);
}

#ifdef VORLANE_VIDEO
// The frames of a video, decoded by libavcodec, as grey levels (the luma of
// a 4:2:0 video), and its frame rate.
std::vector<std::vector<uint8_t>> DecodeVideo(const std::string& file, AVRational& rate) {
  std::vector<std::vector<uint8_t>> frames;
  AVFormatContext* format = nullptr;
  // If the file cannot be opened, no frames are returned, and the caller's size check fails.
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return frames;
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVStream* stream = format->streams[index];
  // The average frame rate is a fraction; the caller checks num == 75 x den, so 75/1 and 150/2
  // both pass.
  rate = stream->avg_frame_rate;
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(context, stream->codecpar);
  avcodec_open2(context, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const auto take = [&] {
    // Takes every frame the decoder has ready; one packet may yield none or several.
    while (avcodec_receive_frame(context, frame) == 0) {
      std::vector<uint8_t> levels;
      for (int y = 0; y < frame->height; ++y) {
        // Plane 0 is the luma; its rows may be padded beyond the width, so each row starts at y x
        // linesize and only width bytes are copied.
        const uint8_t* row = frame->data[0] + size_t(y) * size_t(frame->linesize[0]);
        levels.insert(levels.end(), row, row + frame->width);
      }
      frames.push_back(std::move(levels));
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) {
      avcodec_send_packet(context, packet);
      take();
    }
    av_packet_unref(packet);
  }
  // A null packet flushes the decoder, and take() then collects the frames it still held.
  avcodec_send_packet(context, nullptr);
  take();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_close_input(&format);
  return frames;
}

class LosslessVideo : public ::testing::TestWithParam<const char*> {};

TEST_P(LosslessVideo, DecodesBackToTheStacksFrames) {
  const std::string extension = GetParam();
  // Skips when this build cannot write the container as a stack; StackFormatRefusal gives the
  // reason as a non-empty message.
  if (!StackFormatRefusal(*PictureFormatOf("v" + extension)).empty()) {
    GTEST_SKIP() << StackFormatRefusal(*PictureFormatOf("v" + extension));
  }
  TempDir dir;
  // An odd size, grey levels (Gaussian dots on grey, an aperture's soft
  // edge) and lifetimes: what a lossy or a subsampling encoder would change.
  const std::vector<std::string> common{
      "--canvas-width",  "41", "--canvas-height", "31",       "--seed",       "9",   "--frames",   "12",
      "--frame-rate",    "75", "--dot-shape",     "gaussian", "--background", "128", "--polarity", "opposite",
      "--aperture-edge", "4",  "--lifetime",      "3"};
  auto npy = common, video = common;
  npy.insert(npy.end(), {"--out", dir / "s.npy"});
  video.insert(video.end(), {"--out", dir / ("s" + extension)});
  ASSERT_EQ(RunInProcess(npy).status, 0);
  const auto run = RunInProcess(video);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto expected = ReadNpy(ReadAll(dir / "s.npy"), 12, 31, 41);
  AVRational rate{0, 1};
  const auto decoded = DecodeVideo(dir / ("s" + extension), rate);
  // Rate check as a fraction: the video must run at 75 frames per second.
  EXPECT_EQ(rate.num, 75 * rate.den);
  ASSERT_EQ(decoded.size(), expected.size());
  // Every decoded frame must equal the NPY stack's frame byte for byte, which only a lossless
  // encoding without chroma loss in the luma can give.
  for (size_t f = 0; f < expected.size(); ++f) EXPECT_EQ(decoded[f], expected[f]) << "frame " << f;
}

INSTANTIATE_TEST_SUITE_P(Formats, LosslessVideo, ::testing::Values(".mkv", ".webm"));
#else
// Without VORLANE_VIDEO, asking for a video stack exits with status 1 and a message that names the
// missing FFmpeg.
TEST(LosslessVideo, IsRefusedWithAMessageWhereNotBuilt) {
  TempDir dir;
  const auto run = RunInProcess({"--frames", "2", "--out", dir / "v.mkv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("built without FFmpeg"), std::string::npos) << run.err;
}
#endif

}  // namespace
}  // namespace vorlane::render
