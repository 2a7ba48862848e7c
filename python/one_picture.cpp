#include "one_picture.h"

#include <algorithm>
#include <array>

#include "pattern_engine.h"
#include "random_source.h"
#include "render_form.h"
#include "render_options.h"
#include "set_plan.h"

namespace vorlane::python {

namespace {

// The options a picture in memory takes: the stimulus, the window's fields and
// the seed. Those of files, sets and the grey research picture are not keywords
// (the picture here is the engine's own).
constexpr std::array<std::string_view, 4> kPictureOptions{"--stimulus", "--style", "--field", "--seed"};

// The picture is planned as the PNG that vorlane-render would write, so that
// the settings a PNG cannot hold are refused here as there.
constexpr std::string_view kPlannedName = "picture.png";

// A refusal that names the planned file speaks of the picture alone: no file
// is written.
Failure WithoutPlannedName(const Failure& failure) {
  const std::string& message = failure.message();
  const std::string suffix = ": '" + std::string(kPlannedName) + "'";
  if (message.size() < suffix.size() || message.compare(message.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return failure;
  }
  return Failure(message.substr(0, message.size() - suffix.size()));
}

}  // namespace

bool IsPictureOption(std::string_view option) {
  return std::find(kPictureOptions.begin(), kPictureOptions.end(), option) != kPictureOptions.end() ||
         std::any_of(kFields.begin(), kFields.end(), [&](const FieldInfo& info) { return info.option == option; });
}

OnePicture DrawOnePicture(const std::vector<std::string>& args) {
  std::vector<std::string> command_line = args;
  command_line.push_back("--out=" + std::string(kPlannedName));
  const render::Options options = render::ParseOptions(command_line);
  if (options.stimuli.size() > 1) {
    throw render::UsageError("stimulus: one picture has one stimulus type, not " +
                             std::to_string(options.stimuli.size()));
  }
  // Without a seed, the one the renderer would take.
  SystemClock system_clock;
  const uint32_t seed = options.seed ? *options.seed : system_clock.MillisecondsSinceMidnight();
  if (options.Text(Field::SNRatio).find(':') != std::string::npos) {
    throw render::UsageError("sn_ratio: '" + options.Text(Field::SNRatio) +
                             "' is a range of levels; one picture has one level");
  }
  render::SetPlan plan;
  try {
    plan = render::PlanSet(options, seed);
  } catch (const Failure& e) {
    throw WithoutPlannedName(e);
  }
  const render::Picture& p = plan.pictures.front();

  // The renderer's form and engine, set up as its run sets them up for each
  // picture; all of it lives in this call.
  render::RenderForm form;
  for (Field f : {Field::CanvasWidth, Field::CanvasHeight, Field::BlockSizeX, Field::BlockSizeY, Field::DotSize,
                  Field::ShiftDistance, Field::Phi}) {
    form.SetText(f, options.Text(f));
  }
  form.SetSelector(Selector::PairStyle, options.pair_style);
  form.SetSelector(Selector::FieldShape, options.field_shape);
  form.SetText(Field::SNRatio, p.sn.text);
  form.SetSelector(Selector::StimulusType, p.stimulus);
  DrawingSurface surface;
  FixedClock clock(p.seed);
  RandomSource random(clock);
  PatternEngine engine(form, surface, random);
  engine.Draw(p.stimulus);
  return {render::FromSurface(surface), p.seed};
}

}  // namespace vorlane::python
