#pragma once
// Keeps two runs from writing one file at once: each run of vorlane-render
// records the files it writes (pictures, pairs files, manifest) in a folder
// of the user's, for as long as it runs, and a run that would write a file a
// running run writes is refused before it draws.
//
// The folder is /tmp/vorlane-runs-<uid>, made by the user and for the user
// alone. Each record is a file named after its run, locked by that run; a
// record whose lock can be taken belongs to a run that has ended (even by
// kill -9), and is removed by the next run that looks. The files are
// recorded by a 64-bit hash of their keys (absolute paths, links followed),
// so that a record stays small whatever the names.
#include <cstdint>
#include <string>
#include <vector>

namespace vorlane::render {

class RunRegistry {
 public:
  // Records this run's files, by their keys (FileSet's). Throws Failure,
  // naming the first file a running run writes: "another run is writing
  // '...'; try again when it has ended". Where the folder cannot be used (a
  // file system without locks, a folder another user made), nothing is
  // recorded and runs are not kept apart; usable() then tells.
  RunRegistry(const std::vector<std::string>& keys, const std::vector<std::string>& names);
  // Removes the record.
  ~RunRegistry();
  RunRegistry(const RunRegistry&) = delete;
  RunRegistry& operator=(const RunRegistry&) = delete;

  bool usable() const { return fd_ >= 0; }

  // The folder of the records (for tests).
  static std::string Folder();

 private:
  int fd_ = -1;
  std::string path_;
};

// The 64-bit FNV-1a hash of a key, as the records hold it.
uint64_t KeyHash(const std::string& key);

}  // namespace vorlane::render
