#include "one_picture.h"

#include <algorithm>
#include <array>
#include <memory>
#include <sstream>

#include "entropy_seed.h"
#include "failure.h"
#include "render_options.h"
#include "run_messages.h"
#include "set_plan.h"

namespace vorlane::python {

namespace {

// Options that concern files, sets or the program, which a picture in memory
// has no use for, and the end of the options ("--", which an empty keyword
// would spell).
constexpr std::array<std::string_view, 7> kSetOptions{"--out",  "--manifest", "--pairs", "--repeat",
                                                      "--help", "--version",  "--"};

// The picture is planned as the PNG that vorlane-render would write.
constexpr std::string_view kPlannedName = "picture.png";

// A refusal that names the planned file speaks of the picture alone: no file
// is written.
std::string WithoutPlannedName(const std::string& message) {
  const std::string suffix = ": '" + std::string(kPlannedName) + "'";
  if (message.size() < suffix.size() || message.compare(message.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return message;
  }
  return message.substr(0, message.size() - suffix.size());
}

// The renderer's warning lines without "vorlane-render: warning: ": Python
// names the category and the calling line itself.
std::vector<std::string> WarningLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    for (const std::string& prefix : {std::string(render::kProgram) + ": ", std::string("warning: ")}) {
      if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The settings a drawer is made from: all but the SN ratio, the seed and the
// stimulus type, which each picture brings.
std::vector<std::string> DrawerKey(const std::vector<std::string>& args) {
  std::vector<std::string> key;
  for (const std::string& arg : args) {
    if (arg.rfind("--sn-ratio=", 0) != 0 && arg.rfind("--seed=", 0) != 0 && arg.rfind("--stimulus=", 0) != 0) {
      key.push_back(arg);
    }
  }
  return key;
}

// The drawer of each thread's last settings, kept as the renderer keeps its
// drawer through a set: a staircase's calls, which change only the SN ratio,
// the seed or the type, draw on the same surfaces instead of mapping fresh
// memory for every picture. Per thread, so threads share nothing.
struct KeptDrawer {
  std::vector<std::string> key;
  std::unique_ptr<render::StimulusDrawer> drawer;
};
thread_local KeptDrawer kept;

render::StimulusDrawer& DrawerFor(const std::vector<std::string>& args, const render::Options& options) {
  std::vector<std::string> key = DrawerKey(args);
  if (!kept.drawer || kept.key != key) {
    kept.drawer.reset();  // its memory first, for the new one to take
    kept.drawer = std::make_unique<render::StimulusDrawer>(options);
    kept.key = std::move(key);
  }
  return *kept.drawer;
}

// Draws with the kept drawer; a draw that fails leaves no drawer behind, so
// that nothing of it can reach a later picture.
render::Stimulus DrawKept(const std::vector<std::string>& args, const render::Options& options,
                          const render::Picture& picture) {
  try {
    return DrawerFor(args, options).Draw(picture, true);
  } catch (...) {
    kept = KeptDrawer{};
    throw;
  }
}

}  // namespace

bool IsPictureOption(std::string_view option) {
  const auto& names = render::OptionNames();
  return std::find(names.begin(), names.end(), option) != names.end() &&
         std::find(kSetOptions.begin(), kSetOptions.end(), option) == kSetOptions.end();
}

OnePicture DrawOnePicture(const std::vector<std::string>& args) {
  std::vector<std::string> command_line = args;
  command_line.push_back("--out=" + std::string(kPlannedName));
  const render::Options options = render::ParseOptions(command_line);
  if (options.stimuli.size() > 1) {
    throw render::UsageError("stimulus: one picture has one stimulus type, not " +
                             std::to_string(options.stimuli.size()));
  }
  try {
    // Without a seed, one drawn as the renderer draws it.
    const uint32_t seed = options.seed ? *options.seed : render::EntropySeed();
    if (options.Text(Field::SNRatio).find(':') != std::string::npos) {
      throw render::UsageError("sn_ratio: '" + options.Text(Field::SNRatio) +
                               "' is a range of levels; one picture has one level");
    }
    const render::SetPlan plan = render::PlanSet(options, seed);
    render::CheckCanvas(plan, options.research);
    const render::Picture& picture = plan.pictures.front();
    OnePicture result{DrawKept(args, options, picture), picture.seed, {}};
    std::ostringstream warnings;
    render::WarnAboutSettings(plan, options.research, warnings);
    render::WarnIfPartnersLeave(result.stimulus, plan, warnings);
    result.warnings = WarningLines(warnings.str());
    return result;
  } catch (const Failure& e) {
    throw Failure(WithoutPlannedName(render::DescribeFailure(e.message(), options, "--out")));
  }
}

}  // namespace vorlane::python
