// The safe replace under failure: a disk that fails the flush, a name that
// cannot be taken, and a program ended at any moment of a save. The old file
// stays or the new one is complete, and no temporary file is left.
#include "safe_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <random>
#include <set>

#include "drawing_surface.h"
#include "failure.h"
#include "temp_dir.h"

namespace vorlane {
namespace {

using testing::ReadAll;
using testing::TempDir;
using testing::WriteAll;

// Makes the save's system calls fail for one test, and puts them back.
class InjectedCalls {
 public:
  InjectedCalls() : saved_(SafeFileCallsForTesting()) {}
  ~InjectedCalls() { SafeFileCallsForTesting() = saved_; }
  SafeFileCalls& operator*() { return SafeFileCallsForTesting(); }
  SafeFileCalls* operator->() { return &SafeFileCallsForTesting(); }

 private:
  SafeFileCalls saved_;
};

std::string SaveMessage(const std::string& name, const std::string& data) {
  try {
    SafeFileWriter writer(name);
    writer.Write(data.data(), data.size());
    writer.Commit();
  } catch (const Failure& f) {
    return f.message();
  }
  return "";
}

// Both kinds of temporary file: unnamed, and named where the file system
// has no unnamed ones.
class SafeFile : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    calls->unnamed_temporary = GetParam();
    WriteAll(target, "the old picture");
  }
  InjectedCalls calls;
  TempDir dir;
  std::string target = dir / "picture.bmp";
};

TEST_P(SafeFile, AFailedFlushToDiskKeepsTheOldFile) {
  calls->fsync = [](int) {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(SaveMessage(target, "the new picture"), "ストリームへの書き込みエラー");
  EXPECT_EQ(ReadAll(target), "the old picture");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"picture.bmp"});
}

TEST_P(SafeFile, AFailedRenameKeepsTheOldFile) {
  calls->renameat = [](int, const char*, int, const char*) {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(SaveMessage(target, "the new picture"), "ファイル " + target + " を作成できません");
  EXPECT_EQ(ReadAll(target), "the old picture");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"picture.bmp"});
}

// Finish puts the data on disk but not yet under the name; a folder that
// another program puts there meanwhile makes Commit fail and stays as it is.
TEST_P(SafeFile, FinishedIsNotYetInPlaceAndAFolderInTheWayFailsCommit) {
  {
    SafeFileWriter writer(target);
    writer.Write("new", 3);
    writer.Finish();
    EXPECT_EQ(ReadAll(target), "the old picture");
    writer.Commit();
  }
  EXPECT_EQ(ReadAll(target), "new");

  SafeFileWriter writer(target);
  writer.Write("newer", 5);
  writer.Finish();
  std::filesystem::remove(target);
  std::filesystem::create_directory(target);
  WriteAll(target + "/inside", "kept");
  try {
    writer.Commit();
    ADD_FAILURE() << "committed";
  } catch (const Failure& f) {
    EXPECT_EQ(f.message(), "ファイル " + target + " を作成できません");
  }
  EXPECT_EQ(ReadAll(target + "/inside"), "kept");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"picture.bmp"});
}

// Files put in place together: all of them, or, when one cannot take its
// name, none; the second's old file, or no file, as before. A file system
// that cannot swap names puts them in place one after the other.
TEST_P(SafeFile, FilesPutInPlaceTogetherAreAllOrNothing) {
  const std::string second = dir / "pairs.csv";
  const auto together = [&](const std::string& a, const std::string& b, const std::function<void()>& meanwhile = {}) {
    SafeFileWriter first(target), other(second);
    first.Write(a.data(), a.size());
    other.Write(b.data(), b.size());
    if (meanwhile) meanwhile();
    size_t failed = 99;
    try {
      SafeFileWriter::CommitTogether({&first, &other}, &failed);
    } catch (const Failure& f) {
      return f.message() + " at " + std::to_string(failed);
    }
    return std::string("placed");
  };
  // A new second file, then an existing one.
  EXPECT_EQ(together("picture 1", "pairs 1"), "placed");
  EXPECT_EQ(ReadAll(target), "picture 1");
  EXPECT_EQ(ReadAll(second), "pairs 1");
  EXPECT_EQ(together("picture 2", "pairs 2"), "placed");
  EXPECT_EQ(ReadAll(target), "picture 2");
  EXPECT_EQ(ReadAll(second), "pairs 2");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"pairs.csv", "picture.bmp"}));

  // The second cannot take its name: the first goes back.
  {
    InjectedCalls failing;
    static int calls_made;
    calls_made = 0;
    failing->renameat2 = [](int a, const char* b, int c, const char* d, unsigned flags) {
      if (++calls_made >= 3 && !(flags & RENAME_EXCHANGE && calls_made > 3)) {
        errno = EIO;
        return -1;
      }
      return ::renameat2(a, b, c, d, flags);
    };
    EXPECT_EQ(together("picture 3", "pairs 3"), "ファイル " + second + " を作成できません at 1");
  }
  EXPECT_EQ(ReadAll(target), "picture 2");
  EXPECT_EQ(ReadAll(second), "pairs 2");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"pairs.csv", "picture.bmp"}));

  // The second's name taken by a folder meanwhile: neither changes.
  EXPECT_EQ(together("picture 4", "pairs 4",
                     [&] {
                       std::filesystem::remove(second);
                       std::filesystem::create_directory(second);
                     }),
            "ファイル " + second + " を作成できません at 1");
  EXPECT_EQ(ReadAll(target), "picture 2");
  EXPECT_TRUE(std::filesystem::is_directory(second));
  std::filesystem::remove(second);

  // No swapping on this file system: one after the other.
  {
    InjectedCalls no_swap;
    no_swap->renameat2 = [](int, const char*, int, const char*, unsigned) {
      errno = EINVAL;
      return -1;
    };
    EXPECT_EQ(together("picture 5", "pairs 5"), "placed");
  }
  EXPECT_EQ(ReadAll(target), "picture 5");
  EXPECT_EQ(ReadAll(second), "pairs 5");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"pairs.csv", "picture.bmp"}));
}

TEST_P(SafeFile, AWriterDroppedBeforeCommitLeavesNothing) {
  {
    SafeFileWriter writer(target);
    writer.Write("new", 3);
    writer.Finish();
  }
  {
    SafeFileWriter writer(dir / "fresh.bmp");
    writer.Write("new", 3);
  }
  EXPECT_EQ(ReadAll(target), "the old picture");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"picture.bmp"});
}

INSTANTIATE_TEST_SUITE_P(Temporaries, SafeFile, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

// A writer prepared ahead of its turn must not touch a target that is
// written in place: there is none for it, and the target stays as it was.
TEST(SafeFileForReplace, NothingWhereTheTargetWouldBeWrittenInPlace) {
  TempDir dir;
  WriteAll(dir / "linked.bmp", "linked");
  std::filesystem::create_hard_link(dir / "linked.bmp", dir / "other-name.bmp");
  ASSERT_EQ(::mkfifo((dir / "pipe.bmp").c_str(), 0666), 0);
  EXPECT_EQ(SafeFileWriter::ForReplace(dir / "linked.bmp"), nullptr);
  EXPECT_EQ(SafeFileWriter::ForReplace(dir / "pipe.bmp"), nullptr);
  EXPECT_EQ(ReadAll(dir / "linked.bmp"), "linked");

  WriteAll(dir / "plain.bmp", "old");
  const auto writer = SafeFileWriter::ForReplace(dir / "plain.bmp");
  ASSERT_NE(writer, nullptr);
  writer->Write("new", 3);
  writer->Commit();
  EXPECT_EQ(ReadAll(dir / "plain.bmp"), "new");
}

// Another run's clean-up of stale temporary files at the worst instant: the
// moment a save has created its named temporary file and not yet taken its
// lock. The save must not go on with a file the clean-up removed: it takes
// another, and its file lands whole. Twenty saves, the clean-up meeting every
// other temporary file.
TEST(SafeFileCleanUp, ACleanUpAsATemporaryIsCreatedCostsNoSave) {
  InjectedCalls calls;
  calls->unnamed_temporary = false;
  static TempDir* folder = nullptr;
  static int created = 0;
  TempDir dir;
  folder = &dir;
  created = 0;
  calls->temporary_created = [](int, const char*) {
    if (created++ % 2 == 0) RemoveStaleTemporaries(folder->path().string());
  };
  for (int save = 0; save < 20; ++save) {
    const std::string data = "picture " + std::to_string(save);
    EXPECT_EQ(SaveMessage(dir / "p.bmp", data), "") << save;
    EXPECT_EQ(ReadAll(dir / "p.bmp"), data);
  }
  EXPECT_EQ(created, 40);
  EXPECT_EQ(dir.Listing(), std::set<std::string>{"p.bmp"});
}

// The clean-up removes only what a killed save left: a name of the exact
// temporary form, a regular file of this user, whose lock is free. A user's
// own files that start alike stay, read-only or not, as do a folder, a link,
// another user's file and a live save's file.
TEST(SafeFileCleanUp, RemovesOnlyDeadSavesTemporaryFiles) {
  TempDir dir;
  WriteAll(dir / ".vorlane-save-Abc123", "left by a killed save");
  WriteAll(dir / ".vorlane-save-notes.txt", "the user's notes");
  WriteAll(dir / ".vorlane-save-ro", "the user's read-only file");
  ::chmod((dir / ".vorlane-save-ro").c_str(), 0444);
  WriteAll(dir / ".vorlane-save-Abc12", "five characters");
  WriteAll(dir / ".vorlane-save-Abc1234", "seven characters");
  WriteAll(dir / ".vorlane-save-Ab-123", "not a letter or digit");
  std::filesystem::create_directory(dir / ".vorlane-save-Dir123");
  std::filesystem::create_symlink(dir / ".vorlane-save-notes.txt", dir / ".vorlane-save-Lnk123");
  WriteAll(dir / ".vorlane-save-Liv123", "a save that runs");
  const int live = ::open((dir / ".vorlane-save-Liv123").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  WriteAll(dir / ".vorlane-save-Oth123", "another user's");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir / ".vorlane-save-Oth123").c_str(), 65534, 65534), 0);
  }

  RemoveStaleTemporaries(dir.path().string());
  ::close(live);
  std::set<std::string> kept = {".vorlane-save-notes.txt", ".vorlane-save-ro",     ".vorlane-save-Abc12",
                                ".vorlane-save-Abc1234",   ".vorlane-save-Ab-123", ".vorlane-save-Dir123",
                                ".vorlane-save-Lnk123",    ".vorlane-save-Liv123"};
  if (root) kept.insert(".vorlane-save-Oth123");
  EXPECT_EQ(dir.Listing(), kept);
  EXPECT_EQ(ReadAll(dir / ".vorlane-save-ro"), "the user's read-only file");
}

struct KillCase {
  int signal_number;
  bool unnamed_temporary;
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << strsignal(c.signal_number) << (c.unnamed_temporary ? ", unnamed" : ", named");
}

class KilledDuringASave : public ::testing::TestWithParam<KillCase> {};

// A child saves two large pictures in turn, over and over, and is ended at a
// random moment. Whatever the moment, the name holds the old file or one of
// the two pictures whole, and nothing else is in the folder. A kill -9 cannot
// be caught: only an unnamed temporary file makes it safe.
TEST_P(KilledDuringASave, LeavesTheOldFileOrTheNewOneAndNoTemporaryFile) {
  TempDir dir;
  DrawingSurface pictures[2] = {DrawingSurface(1200, 1200), DrawingSurface(1200, 1200)};
  pictures[1].Brush.Color = kBlack;
  pictures[1].Rectangle(0, 0, 600, 1200);
  std::string expected[2];
  for (int i = 0; i < 2; ++i) {
    pictures[i].SaveToFile(dir / "reference.bmp");
    expected[i] = ReadAll(dir / "reference.bmp");
  }
  std::filesystem::remove(dir / "reference.bmp");
  const std::string target = dir / "stimulus.bmp";
  WriteAll(target, "the old picture");

  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> delay_us(0, 60000);
  constexpr int kTrials = 12;
  for (int trial = 0; trial < kTrials; ++trial) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SafeFileCallsForTesting().unnamed_temporary = GetParam().unnamed_temporary;
      for (int i = 0;; i ^= 1) pictures[i].SaveToFile(target);
    }
    ::usleep(useconds_t(delay_us(random)));
    ::kill(pid, GetParam().signal_number);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "trial " << trial;
    const std::string now = ReadAll(target);
    EXPECT_TRUE(now == "the old picture" || now == expected[0] || now == expected[1])
        << "trial " << trial << ": " << now.size() << " bytes";
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"stimulus.bmp"}) << "trial " << trial;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledDuringASave,
                         ::testing::Values(KillCase{SIGKILL, true}, KillCase{SIGTERM, true}, KillCase{SIGTERM, false},
                                           KillCase{SIGHUP, false}, KillCase{SIGINT, false}));

}  // namespace
}  // namespace vorlane
