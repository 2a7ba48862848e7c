#pragma once
// The landing record: written ahead of each picture's landing, so that a
// kill at any instant leaves nothing the manifest does not account for.
//
// A picture lands in steps: its files take their names one after the other,
// then its manifest lines are added. Before the first step the record beside
// the manifest (".<manifest>.landing") names the picture's files, each by
// the inode that will take the name, and holds the lines to add; once the
// lines are in, it is emptied, and at the run's end removed. A run killed
// midway leaves it, and the next run that writes that manifest settles it
// before anything else: with every file in place it adds the lines the
// manifest lacks; with only some in place it removes those, so that no
// picture stands without its pairs file or its line.
#include <cstdint>
#include <string>
#include <vector>

namespace vorlane::render {

struct LandingFile {
  std::string key;  // the file's absolute path
  uint64_t device = 0, inode = 0;  // the new file; 0, 0 for one written in place
};

// The record's name for a manifest (by its key).
std::string LandingRecordName(const std::string& manifest_key);

class LandingRecord {
 public:
  // Opens a new record beside the manifest; without one (a folder that takes
  // no new file) the run's landings are not recorded.
  explicit LandingRecord(const std::string& manifest_key);
  // Removes the record: nothing is landing.
  ~LandingRecord();
  LandingRecord(const LandingRecord&) = delete;
  LandingRecord& operator=(const LandingRecord&) = delete;

  // Before the picture's files take their names: the files and the manifest
  // lines that follow them. Fails with the write error.
  void Begin(const std::vector<LandingFile>& files, const std::string& lines);
  // Once the lines are in the manifest.
  void End();

 private:
  std::string path_;
  int fd_ = -1;
};

// Settles the record a killed run left beside the manifest, if any (see
// above), and removes it. Call it while the run registry keeps other runs
// of the manifest away, before the manifest is read or written.
void SettleLanding(const std::string& manifest_key);

}  // namespace vorlane::render
