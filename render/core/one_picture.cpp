#include "one_picture.h"

#include <atomic>
#include <cstdint>
#include <algorithm>
#include <optional>

#include "entropy_seed.h"
#include "kept_drawer.h"
#include "messages.h"
#include "option_parsing.h"
#include "option_table.h"
#include "picture_check.h"

namespace vorlane::render {

PictureSettings SettingsOfKeywords(const std::vector<std::pair<std::string, OptionValue>>& keywords) {
  return SettingsOfKeywords(keywords, nullptr);
}

PictureSettings SettingsOfKeywords(const std::vector<std::pair<std::string, OptionValue>>& keywords,
                                   SequenceOptions* sequence) {
  Options options;
  std::vector<OptionScope> scopes{OptionScope::Picture};
  if (sequence) scopes.push_back(OptionScope::Sequence);
  for (const auto& [keyword, value] : keywords) {
    std::string name = keyword;
    std::replace(name.begin(), name.end(), '_', '-');
    // A keyword is spelled with underscores only: "sn-ratio" is the command
    // line's spelling, not a keyword.
    const OptionSpec* entry = keyword.find('-') == std::string::npos ? FindOption(name) : nullptr;
    if (entry == nullptr || std::find(scopes.begin(), scopes.end(), entry->scope) == scopes.end()) {
      const std::string nearest = NearestOption(name, scopes);
      throw UnknownSetting(keyword, nearest == name ? "" : nearest);
    }
    entry->apply(options, value);
  }
  FinishOptions(options);
  if (sequence) *sequence = options.sequence;
  return std::move(options.picture);
}

CheckedPicture CheckOnePicture(const PictureSettings& settings) {
  if (settings.stimuli.size() > 1) {
    throw OptionError("stimulus", "one picture has one stimulus type, not " + std::to_string(settings.stimuli.size()));
  }
  if (settings.Text(Field::SNRatio).find(':') != std::string::npos) {
    throw OptionError("sn-ratio",
                      "'" + settings.Text(Field::SNRatio) + "' is a range of levels; one picture has one level");
  }
  return CheckPicture(settings);
}

std::vector<Warning> PictureWarnings(const PictureSettings& settings, const CheckedPicture& checked,
                                     const Stimulus& stimulus) {
  std::vector<Warning> warnings = SettingsWarnings(settings, checked);
  if (auto partners = PartnersWarning(stimulus, checked.values)) warnings.push_back(*partners);
  if (auto nothing = NothingDrawnWarning(stimulus, settings, checked.values)) warnings.push_back(*nothing);
  return warnings;
}

OnePicture LookAtOnePicture(const PictureSettings& settings, bool with_pairs, PictureForm form, const PictureLook& look,
                            const std::atomic<int>* cancel) {
  const CheckedPicture checked = CheckOnePicture(settings);
  OnePicture result;
  // Without a seed, one drawn from the system's entropy source.
  result.seed = settings.seed ? *settings.seed : EntropySeed();
  const PictureSpec request{settings.stimuli.front(), checked.levels.front(), result.seed};
  std::optional<Warning> partners;
  try {
    // The grey picture unless the surface will do; the pairs when asked for,
    // and once per drawer and type for the partners' warning (as the
    // renderer warns once per type): reading them costs more than the draw.
    StimulusDrawer& drawer =
        ThreadDrawer(settings, int64_t{checked.values.CanvasWidth} * checked.values.CanvasHeight);
    drawer.SetCancel(cancel);
    const bool grey = form == PictureForm::Grey || drawer.ChangesPicture() || drawer.AtExactPositions();
    const Stimulus& drawn = drawer.Draw(request, grey, with_pairs || !PartnersLookedAt(request.stimulus));
    drawer.SetCancel(nullptr);
    partners = PartnersWarning(drawn, checked.values);
    result.stimulus.pairs_drawn = drawn.pairs_drawn;
    result.stimulus.signal_pairs_drawn = drawn.signal_pairs_drawn;
    result.stimulus.partner_on_canvas = drawn.partner_on_canvas;
    look(drawn, grey ? nullptr : &drawer.Surface(), result.stimulus);
    if (!PartnersLookedAt(request.stimulus)) MarkPartnersLookedAt(request.stimulus, partners);
  } catch (...) {
    // A draw that fails leaves no drawer behind, so that nothing of it can
    // reach a later picture.
    ForgetThreadDrawer();
    throw;
  }
  result.warnings = SettingsWarnings(settings, checked);
  if (PositionsOf(settings.research, settings.pair_style) == Positions::Pixels) {
    // Said once per process, when a call draws another level than the last.
    static std::atomic<int64_t> last_level{INT64_MIN};
    static std::atomic<bool> said{false};
    const int64_t previous = last_level.exchange(request.sn.value);
    if (previous != INT64_MIN && previous != request.sn.value && !said.exchange(true)) {
      result.warnings.push_back(PixelLevelsWarning());
    }
  }
  if (partners) result.warnings.push_back(*partners);
  if (auto nothing = NothingDrawnWarning(result.stimulus, settings, checked.values))
    result.warnings.push_back(*nothing);
  return result;
}

OnePicture DrawOnePicture(const PictureSettings& settings, bool with_pairs, const std::atomic<int>* cancel) {
  return LookAtOnePicture(
      settings, with_pairs, PictureForm::Grey,
      [with_pairs](const Stimulus& drawn, const DrawingSurface*, Stimulus& kept_copy) {
        kept_copy.picture = drawn.picture;
        // The pairs only when asked for: a frame's copy of them costs more
        // than the copy of its picture.
        if (with_pairs) {
          kept_copy.pairs = drawn.pairs;
          kept_copy.exact = drawn.exact;
        }
      },
      cancel);
}

}  // namespace vorlane::render
