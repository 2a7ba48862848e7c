#pragma once
// Keeps two runs from writing one file at once: each run of vorlane-render
// records the files it writes (pictures, pairs files, manifest) in a folder
// of the user's, for as long as it runs, and a run that would write a file a
// running run writes is refused before it draws.
//
// The folder is /tmp/vorlane-runs-<uid>, made by the user and for the user
// alone. Where something else stands at that name (another user's folder, a
// link, a file, a pipe), which another user may put there to switch the
// check off, the records go instead to every one of these that is the
// user's own: vorlane-runs in the user's runtime folder ($XDG_RUNTIME_DIR),
// and .vorlane-runs beside the set; with none, the run is refused. Each
// record is a file named after its run, locked by that run; a record whose
// lock can be taken belongs to a run that has ended (even by kill -9), and
// is removed by the next run that looks. The files are recorded by a 64-bit
// hash of their keys (absolute paths, links followed), so that a record
// stays small whatever the names.
#include <cstdint>
#include <string>
#include <vector>

namespace vorlane::render {

class RunRegistry {
 public:
  // Records this run's files, by their keys (FileSet's); beside is the
  // set's folder. Throws Failure, naming the first file a running run
  // writes: "another run is writing '...'; try again when it has ended", or
  // saying that no folder of the user's own can hold the record.
  RunRegistry(const std::vector<std::string>& keys, const std::vector<std::string>& names, const std::string& beside);
  // Removes the records.
  ~RunRegistry();
  RunRegistry(const RunRegistry&) = delete;
  RunRegistry& operator=(const RunRegistry&) = delete;

  // The folders the records are in.
  const std::vector<std::string>& folders() const { return folders_; }

  // The first folder of the records, /tmp/vorlane-runs-<uid> (for tests).
  static std::string Folder();
  // Puts the first folder elsewhere, or back with "" (for tests).
  static void SetFolderForTesting(const std::string& folder);

 private:
  std::vector<int> fds_;
  std::vector<std::string> paths_;
  std::vector<std::string> folders_;
};

// The 64-bit FNV-1a hash of a key, as the records hold it.
uint64_t KeyHash(const std::string& key);

}  // namespace vorlane::render
