// Saving as users meet it: every fault gives its message and leaves any file
// that was there byte for byte as it was, with nothing half-written beside it.
// Permission faults do not stop root, so those run in a child process that
// has given up root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "drawing_surface.h"
#include "failure.h"
#include "temp_dir.h"

namespace vorlane {
namespace {

using testing::ReadAll;
using testing::TempDir;
using testing::WriteAll;

std::string SaveMessage(const std::string& name) {
  try {
    DrawingSurface(60, 40).SaveToFile(name);
  } catch (const Failure& f) {
    return f.message();
  }
  return "";
}

// Runs the check as an ordinary user: in a child that drops root when the
// tests run as root. The check's result is the child's exit status.
bool AsOrdinaryUser(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const uid_t nobody = 65534;
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct SaveFaults : ::testing::Test {
  void SetUp() override {
    // Open to the ordinary user the checks run as.
    ::chmod(dir.path().c_str(), 0777);
    WriteAll(dir / "earlier.bmp", "an earlier picture");
  }
  void ExpectUntouched() {
    EXPECT_EQ(ReadAll(dir / "earlier.bmp"), "an earlier picture");
  }
  TempDir dir;
};

TEST_F(SaveFaults, AReadOnlyFileIsNotReplaced) {
  ::chmod((dir / "earlier.bmp").c_str(), 0444);
  const std::string name = dir / "earlier.bmp";
  EXPECT_TRUE(AsOrdinaryUser([&] { return SaveMessage(name) == "ファイル " + name + " を作成できません"; }));
  ExpectUntouched();
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"earlier.bmp"});
}

TEST_F(SaveFaults, AFolderThatMayNotBeWrittenCreatesNothing) {
  std::filesystem::create_directory(dir / "locked");
  ::chmod((dir / "locked").c_str(), 0555);
  const std::string name = dir / "locked/new.bmp";
  EXPECT_TRUE(AsOrdinaryUser([&] { return SaveMessage(name) == "ファイル " + name + " を作成できません"; }));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "locked"));
}

TEST_F(SaveFaults, ReplacingAWritableFileWorksForAnOrdinaryUser) {
  ::chmod((dir / "earlier.bmp").c_str(), 0666);
  const std::string name = dir / "earlier.bmp";
  EXPECT_TRUE(AsOrdinaryUser([&] { return SaveMessage(name).empty(); }));
  EXPECT_EQ(ReadAll(name).size(), 54u + 60 * 40 * 4);
  struct stat st {};
  ::stat(name.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
}

TEST_F(SaveFaults, NamesTheSystemRefuses) {
  const std::vector<std::string> names = {
      "",                                         // the empty name
      dir / "no such folder/picture.bmp",         // a missing folder
      dir.path().string(),                        // a folder
      dir / (std::string(300, 'a') + ".bmp"),     // a name longer than a folder entry may be
      dir / (std::string(5000, 'b')),             // a path longer than the system takes
      dir / "earlier.bmp/inside.bmp",             // a file used as a folder
  };
  for (const std::string& name : names) {
    EXPECT_EQ(SaveMessage(name), "ファイル " + name + " を作成できません") << name.substr(0, 80);
  }
  ExpectUntouched();
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"earlier.bmp"});
}

TEST_F(SaveFaults, AFullDiskKeepsTheEarlierPicture) {
  // /dev/full fails every write as a full disk does; a file-size limit
  // (AWriteThatFailsPartWayKeepsTheOldFile) fails one part-way.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(SaveMessage("/dev/full"), "ストリームへの書き込みエラー");
  ExpectUntouched();
}

}  // namespace
}  // namespace vorlane
