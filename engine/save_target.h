#pragma once
// Where a save under a name writes: the name followed as the system follows
// it when it creates a file, but in user space, so that the saver knows the
// folder it must create its temporary file in and the file it replaces.
#include <sys/stat.h>

#include <optional>
#include <set>
#include <string>

namespace vorlane {

struct SaveTarget {
  std::string path;    // absolute, every link followed, no "." or "..": the file the save writes
  std::string folder;  // the folder that holds it (link free)
  std::string leaf;    // its name in that folder
  bool exists = false;
  struct stat st {};  // the file's status when it exists
};

// Follows the name component by component: "." and ".." as the system takes
// them, and every link, a dangling one included (a save through it creates
// the file it names, as a shell redirect does). Gives nothing (errno set)
// where no file could be created: a missing folder, a file used as a
// folder, a name ending in '/', too many links, and a link the sticky-folder
// rule forbids to follow: in a sticky folder that others may write into, a
// link is followed only when the user or the folder's owner owns it, as
// Linux does with fs.protected_symlinks, whatever the machine's setting.
// A link of /proc that names no path (a pipe on /dev/stdout) is left to the
// system: the target is that link, which must name a device or a pipe.
std::optional<SaveTarget> FindSaveTarget(const std::string& name);

// Checks names before a set is written, as a save will find them: a name
// must reach a file that may be written, or a folder in which a file may be
// created. Nothing is created or changed. Each folder is tried once.
class SaveTargetCheck {
 public:
  // Fails with "ファイル %s を作成できません" where the save would.
  void Check(const std::string& name);
  // The same for the target already found for the name.
  void Check(const std::string& name, const std::optional<SaveTarget>& target);

 private:
  std::set<std::string> creatable_folders_;
};

}  // namespace vorlane
