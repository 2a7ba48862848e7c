#include "kept_drawer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace vorlane::render {

namespace {

// The settings a drawer is made from: all but the SN ratio, the seed and the
// stimulus type, which each picture brings.
PictureSettings DrawerKey(const PictureSettings& settings) {
  PictureSettings key = settings;
  key.stimuli.clear();
  key.Text(Field::SNRatio).clear();
  key.seed.reset();
  return key;
}

struct Kept {
  std::optional<PictureSettings> key;
  std::unique_ptr<StimulusDrawer> drawer;
  std::map<int, std::optional<Warning>> partners;  // by type: looked at, and what they warned of
};
thread_local Kept kept;

// Below this many pixels a drawer's memory is always passed on: giving back
// less is not worth the page faults of taking it again.
constexpr int64_t kSmallPixels = int64_t{1} << 20;

}  // namespace

StimulusDrawer& ThreadDrawer(const PictureSettings& settings, int64_t pixels) {
  PictureSettings key = DrawerKey(settings);
  if (kept.drawer && kept.key == key) return *kept.drawer;
  std::unique_ptr<StimulusDrawer> old = std::move(kept.drawer);
  kept = Kept{};
  // A much smaller picture gives the memory back before it takes its own.
  if (old && old->MemoryPixels() > kShrinkFactor * std::max(pixels, kSmallPixels)) old.reset();
  kept.drawer = std::make_unique<StimulusDrawer>(settings);
  if (old) kept.drawer->TakeMemory(*old);
  kept.key = std::move(key);
  return *kept.drawer;
}

bool PartnersLookedAt(StimulusType type) { return kept.partners.count(int(type)) != 0; }

void MarkPartnersLookedAt(StimulusType type, const std::optional<Warning>& warning) {
  kept.partners[int(type)] = warning;
}

std::optional<Warning> PartnersWarningOf(StimulusType type) {
  const auto found = kept.partners.find(int(type));
  return found == kept.partners.end() ? std::nullopt : found->second;
}

void ForgetThreadDrawer() { kept = Kept{}; }

}  // namespace vorlane::render
