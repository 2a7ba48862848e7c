#include "one_picture.h"

#include <memory>

#include "entropy_seed.h"
#include "picture_check.h"

namespace vorlane::python {

namespace {

// The settings a drawer is made from: all but the SN ratio, the seed and the
// stimulus type, which each picture brings.
render::PictureSettings DrawerKey(const render::PictureSettings& settings) {
  render::PictureSettings key = settings;
  key.stimuli.clear();
  key.Text(Field::SNRatio).clear();
  key.seed.reset();
  return key;
}

// The drawer of each thread's last settings, kept as the renderer keeps its
// drawer through a set: a staircase's calls, which change only the SN ratio,
// the seed or the type, draw on the same surfaces instead of mapping fresh
// memory for every picture. Per thread, so threads share nothing.
struct KeptDrawer {
  std::optional<render::PictureSettings> key;
  std::unique_ptr<render::StimulusDrawer> drawer;
  uint32_t types_checked = 0;  // stimulus types whose partners were looked at, a bit each
};
thread_local KeptDrawer kept;

render::StimulusDrawer& DrawerFor(const render::PictureSettings& settings) {
  render::PictureSettings key = DrawerKey(settings);
  if (!kept.drawer || kept.key != key) {
    kept.drawer.reset();  // its memory first, for the new one to take
    kept.drawer = std::make_unique<render::StimulusDrawer>(settings);
    kept.key = std::move(key);
    kept.types_checked = 0;
  }
  return *kept.drawer;
}

}  // namespace

OnePicture DrawOnePicture(const render::PictureSettings& settings, bool with_pairs) {
  if (settings.stimuli.size() > 1) {
    throw render::OptionError("stimulus",
                              "one picture has one stimulus type, not " + std::to_string(settings.stimuli.size()));
  }
  if (settings.Text(Field::SNRatio).find(':') != std::string::npos) {
    throw render::OptionError(
        "sn-ratio", "'" + settings.Text(Field::SNRatio) + "' is a range of levels; one picture has one level");
  }
  const render::CheckedPicture checked = render::CheckPicture(settings);
  OnePicture result;
  // Without a seed, one drawn from the system's entropy source.
  result.seed = settings.seed ? *settings.seed : render::EntropySeed();
  const render::PictureSpec spec{settings.stimuli.front(), checked.levels.front(), result.seed};
  try {
    // Always the grey picture; the pairs when asked for, and once per drawer
    // and type for the partners' warning (as the renderer warns once per
    // type): reading them costs more than the draw.
    render::StimulusDrawer& drawer = DrawerFor(settings);
    const uint32_t type_bit = 1u << spec.stimulus;
    result.stimulus = drawer.Draw(spec, true, with_pairs || !(kept.types_checked & type_bit));
    kept.types_checked |= type_bit;
  } catch (...) {
    // A draw that fails leaves no drawer behind, so that nothing of it can
    // reach a later picture.
    kept = KeptDrawer{};
    throw;
  }
  result.warnings = render::SettingsWarnings(settings, checked);
  if (auto partners = render::PartnersWarning(result.stimulus, checked.values)) result.warnings.push_back(*partners);
  return result;
}

}  // namespace vorlane::python
