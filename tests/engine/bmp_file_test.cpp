/*
 * Checks that DrawingSurface::SaveToFile writes a 32-bit uncompressed BMP with a 54-byte header
 * and rows stored bottom-up, and how a save treats its target: permission bits kept, symbolic
 * links followed, the name used as given, and no stray files left. On a target it cannot create,
 * or a write that fails, it throws a Failure with a fixed message and leaves the directory as it
 * found it. The two reader helpers pull header fields out of the saved bytes, and FailureOf turns
 * a thrown Failure into its message text.
 */
#include "bmp_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "drawing_surface.h"
#include "failure.h"
#include "temp_dir.h"

namespace vorlane {
namespace {

using testing::ReadAll;
using testing::TempDir;
using testing::WriteAll;

uint32_t U32(const std::string& d, size_t at) {
  uint32_t v;
  std::memcpy(&v, d.data() + at, 4);
  return v;
}
uint16_t U16(const std::string& d, size_t at) {
  uint16_t v;
  std::memcpy(&v, d.data() + at, 2);
  return v;
}

// Returns the Failure's message, or an empty string when f returns normally; any other exception
// passes through and fails the test.
std::string FailureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Failure& e) {
    return e.what();
  }
  return "";
}

TEST(BmpFile, HeaderAndBottomUpRowsOfA600By600Surface) {
  TempDir dir;
  DrawingSurface s(600, 600);
  s.Brush.Color = kBlack;
  s.Rectangle(0, 0, 1, 1);          // top-left pixel black
  s.Rectangle(599, 599, 600, 600);  // bottom-right pixel black
  s.SaveToFile(dir / "a.bmp");
  const std::string d = ReadAll(dir / "a.bmp");
  // Four bytes a pixel, so rows need no padding: 600 * 600 * 4 = 1,440,000 image bytes after the
  // header.
  const uint32_t image = 600 * 600 * 4;
  ASSERT_EQ(d.size(), 54 + image);
  EXPECT_EQ(d.substr(0, 2), "BM");
  // File size, two reserved words, pixel data offset 54, then the 40-byte info header with a
  // positive height, which means rows run bottom-up.
  EXPECT_EQ(U32(d, 2), 54 + image);
  EXPECT_EQ(U16(d, 6), 0);
  EXPECT_EQ(U16(d, 8), 0);
  EXPECT_EQ(U32(d, 10), 54u);
  EXPECT_EQ(U32(d, 14), 40u);
  EXPECT_EQ(U32(d, 18), 600u);
  EXPECT_EQ(U32(d, 22), 600u);
  EXPECT_EQ(U16(d, 26), 1);
  // One plane, 32 bits a pixel, compression 0 and the image size; the four fields from offset 38
  // on (resolutions and palette counts) are all zero.
  EXPECT_EQ(U16(d, 28), 32);
  EXPECT_EQ(U32(d, 30), 0u);
  EXPECT_EQ(U32(d, 34), image);
  for (size_t at : {38, 42, 46, 50}) EXPECT_EQ(U32(d, at), 0u);
  // The first stored row is the bottom row: its last pixel is black.
  EXPECT_EQ(U32(d, 54), 0x00FFFFFFu);
  EXPECT_EQ(U32(d, 54 + 599 * 4), 0x00000000u);
  // The last stored row is the top row: its first pixel is black.
  const size_t top = 54 + size_t(599) * 600 * 4;
  EXPECT_EQ(U32(d, top), 0x00000000u);
  EXPECT_EQ(U32(d, top + 4), 0x00FFFFFFu);
}

TEST(BmpFile, TwoSavesWriteIdenticalFilesAndReplaceKeepsPermissionBits) {
  TempDir dir;
  DrawingSurface s(7, 3);
  WriteAll(dir / "p.bmp", "old content");
  ::chmod((dir / "p.bmp").c_str(), 0640);
  s.SaveToFile(dir / "p.bmp");
  const std::string first = ReadAll(dir / "p.bmp");
  s.SaveToFile(dir / "p.bmp");
  EXPECT_EQ(ReadAll(dir / "p.bmp"), first);
  EXPECT_EQ(first.size(), 54u + 7 * 3 * 4);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "p.bmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"p.bmp"});
}

TEST(BmpFile, NameIsUsedUnchanged) {
  TempDir dir;
  DrawingSurface s(2, 2);
  // On POSIX a colon and a backslash are ordinary name characters, so this creates one file with
  // exactly that name.
  s.SaveToFile(dir / "c:\\vorlane1.bmp");
  s.SaveToFile(dir / "noextension");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"c:\\vorlane1.bmp", "noextension"}));
}

TEST(BmpFile, SavingThroughALinkReplacesTheFileItPointsTo) {
  TempDir dir;
  WriteAll(dir / "real.bmp", "old");
  // The link target is relative, so it resolves inside dir; after the save the link must still be
  // a link and real.bmp must hold the 3 * 3 * 4 = 36 image bytes plus the header.
  std::filesystem::create_symlink("real.bmp", dir / "link.bmp");
  DrawingSurface(3, 3).SaveToFile(dir / "link.bmp");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.bmp"));
  EXPECT_EQ(ReadAll(dir / "real.bmp").size(), 54u + 36);
}

TEST(BmpFile, TargetsThatCannotBeCreatedFailAndLeaveEverythingAsItWas) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  WriteAll(dir / "keep.bmp", "keep");
  DrawingSurface s(4, 4);
  for (const std::string& name :
       {std::string(), dir / "missing/x.bmp", dir / "folder", dir / "keep.bmp/x.bmp", dir / std::string(300, 'n')}) {
    EXPECT_EQ(FailureOf([&] { s.SaveToFile(name); }), "ファイル " + name + " を作成できません") << name;
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder", "keep.bmp"}));
  EXPECT_EQ(ReadAll(dir / "keep.bmp"), "keep");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
}

TEST(BmpFile, AFullDeviceGivesTheWriteError) {
  // /dev/full can be opened for writing, but every write to it fails with ENOSPC.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(FailureOf([] { DrawingSurface(100, 100).SaveToFile("/dev/full"); }), "ストリームへの書き込みエラー");
}

// A file-size limit stops root too: the write fails part-way, as on a full
// disk. The old picture must survive whole and no partial file may remain.
TEST(BmpFile, AWriteThatFailsPartWayKeepsTheOldFile) {
  TempDir dir;
  const std::string target = dir / "stimulus.bmp";
  WriteAll(target, "the researcher's earlier picture");
  // The file-size limit is set in a forked child so it binds only the child; the child reports
  // through its exit code and leaves with _exit.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // 4096 bytes is far below the 1,440,054-byte file, so the write stops part-way.
    rlimit lim{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    const std::string m = FailureOf([&] { DrawingSurface(600, 600).SaveToFile(target); });
    ::_exit(m == "ストリームへの書き込みエラー" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Going over RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; this check
  // requires the save to come back with a write error instead.
  ASSERT_TRUE(WIFEXITED(status)) << "the save was killed by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "wrong message";
  EXPECT_EQ(ReadAll(target), "the researcher's earlier picture");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"stimulus.bmp"});
}

}  // namespace
}  // namespace vorlane
