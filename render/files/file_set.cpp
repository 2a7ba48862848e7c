#include "file_set.h"

#include <filesystem>
#include <optional>

#include "save_target.h"

namespace vorlane::render {

namespace fs = std::filesystem;

namespace {

// The file a name finally reaches, found as a save will find it; a name that
// reaches none (a missing folder) is taken as written, made absolute, so
// that two such names of one file still meet.
std::string KeyOf(const std::string& name, const std::optional<SaveTarget>& target) {
  if (target) return target->path;
  std::error_code ec;
  const fs::path absolute = fs::absolute(name, ec);
  return ec ? name : absolute.lexically_normal().string();
}

}  // namespace

std::string PathKey(const std::string& name) { return KeyOf(name, FindSaveTarget(name)); }

std::string FileSet::Owner::Describe(bool numbered) const {
  switch (kind) {
    case Kind::Picture:
      return "picture " + (numbered ? std::to_string(index + 1) + " " : std::string()) + "'" + name + "'";
    case Kind::PairsFile: return "the pairs file '" + name + "'";
    case Kind::Manifest: return "the manifest '" + name + "'";
  }
  return name;
}

std::string FileSet::Claim(const std::string& name, const std::optional<SaveTarget>& target, const Owner& owner,
                           const std::function<void(const Owner&)>& refuse) {
  const std::string key = KeyOf(name, target);
  if (const auto it = by_key_.find(key); it != by_key_.end()) refuse(it->second);
  // Two names of one file with several hard links: one device and inode.
  if (target && target->exists && target->st.st_nlink >= 2) {
    const auto [it, fresh] = by_file_.emplace(std::make_pair(target->st.st_dev, target->st.st_ino), owner);
    if (!fresh) refuse(it->second);
  }
  by_key_.emplace(key, owner);
  return key;
}

}  // namespace vorlane::render
