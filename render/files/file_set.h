#pragma once
// The one check that no two files of a run are one file. Each name is
// claimed under the file it finally reaches, found as the save will find it
// (links, dangling ones included, and ".." followed), and a file with several
// hard links under its device and inode: a second claim of one file is
// refused before anything is written.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "save_target.h"

namespace vorlane::render {

class FileSet {
 public:
  // What a claimed file is, for the message that refuses a second claim.
  struct Owner {
    enum class Kind { Picture, PairsFile, Manifest };
    Kind kind;
    std::string name;  // as given
    size_t index = 0;  // the picture's number in the set, from 0
    // "picture 3 'x.png'" (numbered) or "picture 'x.png'", "the pairs file
    // 'p.csv'", "the manifest 'm.csv'".
    std::string Describe(bool numbered) const;
  };

  // Claims the file that name reaches (target: FindSaveTarget's answer for
  // it). When an earlier claim holds that file, refuse(earlier owner) is
  // called, which throws. Gives the file's key: its absolute, normalised path.
  std::string Claim(const std::string& name, const std::optional<SaveTarget>& target, const Owner& owner,
                    const std::function<void(const Owner&)>& refuse);

  void Reserve(size_t names) { by_key_.reserve(names); }

 private:
  std::unordered_map<std::string, Owner> by_key_;
  std::map<std::pair<dev_t, ino_t>, Owner> by_file_;
};

// The absolute, normalised path of the file a name reaches, links in
// existing folders resolved; a name that reaches none (a missing folder) is
// taken as written, made absolute.
std::string PathKey(const std::string& name);

}  // namespace vorlane::render
