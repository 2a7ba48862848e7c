#include "seeds.h"

#include <unordered_set>
#include <vector>

namespace vorlane::render {

namespace {

// The seeds of one (seed, use) so far, and which are taken.
struct SeedList {
  bool valid = false;
  uint32_t seed = 0;
  SeedUse use = SeedUse::Repeat;
  std::vector<uint32_t> seeds;
  std::unordered_set<uint32_t> taken;

  void Reset(uint32_t s, SeedUse u) {
    valid = true;
    seed = s;
    use = u;
    seeds.clear();
    taken.clear();
  }
  uint32_t At(uint32_t index) {
    while (seeds.size() <= index) {
      const auto next = static_cast<uint32_t>(seeds.size());
      uint32_t value = MixedSeed(seed, next, use);
      for (uint32_t attempt = 1; taken.count(value) != 0; ++attempt) value = MixedSeed(seed, next, use, attempt);
      taken.insert(value);
      seeds.push_back(value);
    }
    return seeds[index];
  }
};

}  // namespace

uint32_t DerivedSeed(uint32_t seed, uint32_t index, SeedUse use) {
  // One list per use, so that a set whose pictures are sequences (a repeat
  // seed, then that seed's frames) does not start its lists afresh.
  thread_local SeedList lists[2];
  SeedList& list = lists[use == SeedUse::Frame ? 1 : 0];
  if (!list.valid || list.seed != seed || list.use != use) list.Reset(seed, use);
  return list.At(index);
}

}  // namespace vorlane::render
