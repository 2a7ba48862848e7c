// Saving as users meet it: every fault gives its message and leaves any file
// that was there byte for byte as it was, with nothing half-written beside it.
// Permission faults do not stop root, so those run in a child process that
// has given up root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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
  void ExpectUntouched() { EXPECT_EQ(ReadAll(dir / "earlier.bmp"), "an earlier picture"); }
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
      "",                                      // the empty name
      dir / "no such folder/picture.bmp",      // a missing folder
      dir.path().string(),                     // a folder
      dir / (std::string(300, 'a') + ".bmp"),  // a name longer than a folder entry may be
      dir / (std::string(5000, 'b')),          // a path longer than the system takes
      dir / "earlier.bmp/inside.bmp",          // a file used as a folder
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

// A link is saved through into the file it names, created if need be as a
// shell redirect creates it; where that file's folder does not exist, or the
// links go round, nothing is created and the link stays.
TEST_F(SaveFaults, SavingThroughALinkCreatesTheFileItNames) {
  namespace fs = std::filesystem;
  fs::create_directory(dir / "other");
  fs::create_directory(dir / "sub");
  fs::create_symlink("other/nonexist.bmp", dir / "d.bmp");
  fs::create_symlink("d.bmp", dir / "chain.bmp");
  fs::create_symlink("../up.bmp", dir / "sub/l.bmp");
  fs::create_symlink("missing/x.bmp", dir / "m.bmp");
  fs::create_symlink("loop2.bmp", dir / "loop1.bmp");
  fs::create_symlink("loop1.bmp", dir / "loop2.bmp");
  struct Case {
    std::string save_as, created;
  };
  for (const Case& c :
       {Case{"d.bmp", "other/nonexist.bmp"}, Case{"chain.bmp", "other/nonexist.bmp"}, Case{"sub/l.bmp", "up.bmp"}}) {
    fs::remove(dir / c.created);
    EXPECT_EQ(SaveMessage(dir / c.save_as), "") << c.save_as;
    EXPECT_EQ(ReadAll(dir / c.created).size(), 54u + 60 * 40 * 4) << c.save_as;
  }
  for (const std::string& name : {dir / "m.bmp", dir / "loop1.bmp"}) {
    EXPECT_EQ(SaveMessage(name), "ファイル " + name + " を作成できません");
  }
  for (const char* link : {"d.bmp", "chain.bmp", "sub/l.bmp", "m.bmp", "loop1.bmp"}) {
    EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
  }
  EXPECT_EQ(dir.Listing(),
            (std::set<std::string>{"chain.bmp", "d.bmp", "earlier.bmp", "loop1.bmp", "loop2.bmp", "m.bmp", "other",
                                   "other/nonexist.bmp", "sub", "sub/l.bmp", "up.bmp"}));
}

// In a sticky folder that others may write into, a link is followed only
// when the saver or the folder's owner owns it: a link planted in /tmp by
// another user cannot make the saver overwrite a file of its own.
TEST_F(SaveFaults, ALinkPlantedInAStickyFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  namespace fs = std::filesystem;
  const uid_t nobody = 65534;
  fs::create_directory(dir / "shared");
  ::chmod((dir / "shared").c_str(), 01777);
  fs::create_directory(dir / "private");
  ::chmod((dir / "private").c_str(), 0777);
  for (const char* folder : {"shared", "private"}) {
    fs::create_symlink("../earlier.bmp", dir / (std::string(folder) + "/planted.bmp"));
    ASSERT_EQ(::lchown((dir / (std::string(folder) + "/planted.bmp")).c_str(), nobody, nobody), 0);
  }
  const std::string planted = dir / "shared/planted.bmp";
  EXPECT_EQ(SaveMessage(planted), "ファイル " + planted + " を作成できません");
  ExpectUntouched();
  EXPECT_TRUE(fs::is_symlink(planted));

  // The saver's own link there is followed, and so is another user's link
  // in a folder that is not sticky.
  fs::create_symlink("../own.bmp", dir / "shared/own.bmp");
  EXPECT_EQ(SaveMessage(dir / "shared/own.bmp"), "");
  EXPECT_EQ(ReadAll(dir / "own.bmp").size(), 54u + 60 * 40 * 4);
  EXPECT_EQ(SaveMessage(dir / "private/planted.bmp"), "");
  EXPECT_EQ(ReadAll(dir / "earlier.bmp").size(), 54u + 60 * 40 * 4);
  // A link that the folder's owner made is followed by any user.
  ::chmod((dir / "own.bmp").c_str(), 0666);
  EXPECT_TRUE(AsOrdinaryUser([&] { return SaveMessage(dir / "shared/own.bmp").empty(); }));
}

// Runs the check in a child that the alarm ends if it hangs; its result is
// the child's exit status.
bool InChildWithin(unsigned seconds, const std::function<bool()>& check) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(seconds);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SaveFaults, APipeThatNobodyReadsIsRefusedAtOnce) {
  const std::string fifo = dir / "fifo.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  EXPECT_TRUE(InChildWithin(20, [&] { return SaveMessage(fifo) == "ファイル " + fifo + " を作成できません"; }));
}

// A reader that takes a little and quits: the save fails with the write
// error, and the program goes on (SIGPIPE would have ended it).
TEST_F(SaveFaults, AReaderThatQuitsEarlyGivesTheWriteError) {
  const std::string fifo = dir / "fifo.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t reader = ::fork();
  if (reader == 0) {
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (::write(ready[1], "r", 1) != 1) ::_exit(1);  // a new pipe takes a byte
    char buffer[100];
    size_t got = 0;
    for (int wait = 0; got < sizeof buffer && wait < 20000; ++wait) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer - got);
      if (n > 0) {
        got += size_t(n);
      } else {
        ::usleep(1000);  // no writer yet
      }
    }
    ::_exit(0);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  const pid_t saver = ::fork();
  if (saver == 0) {
    ::alarm(20);
    std::string m;
    try {
      DrawingSurface(600, 600).SaveToFile(fifo);
    } catch (const Failure& f) {
      m = f.message();
    }
    ::_exit(m == "ストリームへの書き込みエラー" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(saver, &status, 0);
  ::waitpid(reader, nullptr, 0);
  EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wrong message";
}

// A file with a second name is updated in place: a replace would leave the
// old picture under the other name.
TEST_F(SaveFaults, AFileWithTwoHardLinksIsUpdatedUnderBothNames) {
  std::filesystem::create_hard_link(dir / "earlier.bmp", dir / "second.bmp");
  EXPECT_EQ(SaveMessage(dir / "earlier.bmp"), "");
  EXPECT_EQ(ReadAll(dir / "second.bmp").size(), 54u + 60 * 40 * 4);
  EXPECT_EQ(ReadAll(dir / "second.bmp"), ReadAll(dir / "earlier.bmp"));
  EXPECT_EQ(std::filesystem::hard_link_count(dir / "earlier.bmp"), 2u);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"earlier.bmp", "second.bmp"}));
}

// A file that the user may write is saved, in place, where its folder takes
// no new file from the user: a locked folder, or a sticky folder where the
// file is another's.
TEST_F(SaveFaults, AWritableFileIsSavedWhereItsFolderTakesNoNewFile) {
  namespace fs = std::filesystem;
  fs::create_directory(dir / "locked");
  fs::create_directory(dir / "sticky");
  for (const char* folder : {"locked", "sticky"}) {
    WriteAll(dir / (std::string(folder) + "/picture.bmp"), "the old picture");
    ::chmod((dir / (std::string(folder) + "/picture.bmp")).c_str(), 0666);
  }
  ::chmod((dir / "locked").c_str(), 0555);
  ::chmod((dir / "sticky").c_str(), 01777);
  for (const char* folder : {"locked", "sticky"}) {
    const std::string name = dir / (std::string(folder) + "/picture.bmp");
    EXPECT_TRUE(AsOrdinaryUser([&] { return SaveMessage(name).empty(); })) << folder;
    EXPECT_EQ(ReadAll(name).size(), 54u + 60 * 40 * 4) << folder;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / folder), fs::directory_iterator()), 1) << folder;
  }
}

}  // namespace
}  // namespace vorlane
