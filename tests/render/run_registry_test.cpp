// The record of runs that keeps two runs from writing one file: whatever
// another user puts at its folder's name, runs stay apart or are refused,
// never left unguarded.
#include "run_registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "failure.h"
#include "test_support.h"

namespace vorlane::render {
namespace {

using testing::RunInProcess;
using testing::TempDir;
using testing::WriteAll;

// The first folder and $XDG_RUNTIME_DIR as a test sets them, put back after.
class RegistryPlace {
 public:
  explicit RegistryPlace(const std::string& folder) {
    RunRegistry::SetFolderForTesting(folder);
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) runtime_ = runtime;
  }
  ~RegistryPlace() {
    RunRegistry::SetFolderForTesting("");
    if (runtime_.empty()) {
      ::unsetenv("XDG_RUNTIME_DIR");
    } else {
      ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
  }
  RegistryPlace(const RegistryPlace&) = delete;
  RegistryPlace& operator=(const RegistryPlace&) = delete;

 private:
  std::string runtime_;
};

std::string Refusal(const std::function<void()>& start) {
  try {
    start();
  } catch (const Failure& f) {
    return f.message();
  }
  return "";
}

struct Squatter {
  const char* what;
  std::function<void(const std::string& path, const TempDir& dir)> make;
};

void PrintTo(const Squatter& s, std::ostream* os) { *os << s.what; }

class SomethingElseAtTheRegistry : public ::testing::TestWithParam<Squatter> {};

// With another user's object at the folder's name, a run records in the
// user's runtime folder and beside the set: a second run of the same files
// is refused as ever. Without either, the run is refused, saying so, and
// writes nothing.
TEST_P(SomethingElseAtTheRegistry, RunsStayApartOrAreRefused) {
  TempDir dir, set, runtime;
  const std::string folder = dir / "vorlane-runs";
  GetParam().make(folder, dir);
  const RegistryPlace place(folder);
  ::chmod(runtime.path().c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  const std::vector<std::string> keys = {set / "p.png"}, names = {"p.png"};
  {
    const RunRegistry first(keys, names, set.path().string());
    EXPECT_EQ(first.folders(), (std::vector<std::string>{runtime / "vorlane-runs", set / ".vorlane-runs"}));
    EXPECT_EQ(Refusal([&] { RunRegistry second(keys, names, set.path().string()); }),
              "another run is writing 'p.png'; try again when it has ended");
    // A run with the runtime folder unset still meets the first beside the set.
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(Refusal([&] { RunRegistry second(keys, names, set.path().string()); }),
              "another run is writing 'p.png'; try again when it has ended");
  }
  // Nowhere of the user's own: the run stops before its first picture.
  std::filesystem::remove_all(set / ".vorlane-runs");
  WriteAll(set / ".vorlane-runs", "");
  const auto refused = RunInProcess({"--canvas-width", "20", "--canvas-height", "20", "--seed", "1", "--out", set / "p.png"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("'" + folder + "' is not a folder of this user's alone"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(set / "p.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Objects, SomethingElseAtTheRegistry,
    ::testing::Values(
        Squatter{"another user's folder",
                 [](const std::string& path, const TempDir&) {
                   ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
                   // Another user's where the tests run as root; else open to all, which no record trusts.
                   if (::geteuid() == 0) {
                     ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
                   } else {
                     ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
                   }
                 }},
        Squatter{"link to a folder",
                 [](const std::string& path, const TempDir& dir) {
                   std::filesystem::create_directory(dir / "elsewhere");
                   ::chmod((dir / "elsewhere").c_str(), 0700);
                   std::filesystem::create_directory_symlink(dir / "elsewhere", path);
                 }},
        Squatter{"file", [](const std::string& path, const TempDir&) { WriteAll(path, ""); }},
        Squatter{"fifo", [](const std::string& path, const TempDir&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// Where the folder is the user's own, the records go there alone.
TEST(RunRegistry, TheUsersOwnFolderHoldsTheRecordsAlone) {
  TempDir dir, set;
  const RegistryPlace place(dir / "vorlane-runs");
  const RunRegistry run({set / "p.png"}, {"p.png"}, set.path().string());
  EXPECT_EQ(run.folders(), std::vector<std::string>{dir / "vorlane-runs"});
  EXPECT_FALSE(std::filesystem::exists(set / ".vorlane-runs"));
}

}  // namespace
}  // namespace vorlane::render
