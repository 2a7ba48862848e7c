/*
 * Takes one run of vorlane-render from its command line to its files. RunRender works in two
 * phases. The first parses the options, picks the seed, plans the set, checks every format and
 * target name, takes the manifest lock and prints a drawn seed, all before any picture is drawn.
 * The second draws and writes each picture in plan order and then writes the manifest. A FileStage
 * passed to the helpers holds the option whose file is being handled, so that a failure message
 * can name it.
 */
#include "render_run.h"

#include <new>
#include <optional>
#include <random>
#include <set>

#include "entropy_seed.h"
#include "failure.h"
#include "manifest.h"
#include "pairs_file.h"
#include "picture_writer.h"
#include "render_options.h"
#include "run_messages.h"
#include "safe_file.h"
#include "save_target.h"
#include "set_lock.h"
#include "set_plan.h"
#include "stimulus.h"
#include "version.h"

namespace vorlane::render {

namespace {

// A failure while writing one kind of file, to name the option it comes from.
struct FileStage {
  // Starts at "--out", the option a failure is charged to outside the pairs and manifest stages.
  std::string option = "--out";
};

// Refuses, before anything is drawn, a name that the save would refuse: each
// is followed as the save will follow it (links, ".."), and a file must be
// creatable in its folder, or the file there writable.
void CheckTargets(const SetPlan& plan, const std::vector<std::string>& pairs_files, FileStage& stage) {
  SaveTargetCheck check;
  // Each stage names its option before checking, so a name refused by check.Check is reported
  // under the option it came from; the last line restores the default.
  stage.option = "--out";
  for (const Picture& p : plan.pictures) check.Check(p.file);
  stage.option = "--pairs";
  for (const std::string& name : pairs_files) check.Check(name);
  stage.option = "--manifest";
  if (!plan.manifest.empty()) check.Check(plan.manifest);
  stage.option = "--out";
}

// Refuses a picture name whose extension names no format this installation
// writes, before anything is written.
void CheckFormats(const SetPlan& plan) {
  for (const Picture& p : plan.pictures) {
    const auto format = PictureFormatOf(p.file);
    // A TIFF name passes only where TiffAvailable reports support, and only then does the message
    // list .tif and .tiff.
    if (!format || (*format == PictureFormat::Tiff && !TiffAvailable())) {
      throw UsageError("--out: '" + p.file + "' is not a format vorlane-render writes; end the name in .bmp, .png" +
                       (TiffAvailable() ? ", .tif or .tiff" : " (TIFF needs Qt's image format plugins)"));
    }
  }
}

void WriteText(const std::string& text, const std::string& file) {
  SafeFileWriter writer(file);
  writer.Write(text.data(), text.size());
  writer.Commit();
}

void DrawAndWrite(const Options& options, const SetPlan& plan, const std::vector<std::string>& pairs_files,
                  std::ostream& err, bool show_progress, SetRecord& record, FileStage& stage) {
  StimulusDrawer drawer(options);
  const size_t total = plan.pictures.size();
  std::set<StimulusType> partners_checked;
  for (size_t k = 0; k < total; ++k) {
    const Picture& p = plan.pictures[k];
    const Stimulus& stimulus = drawer.Draw(p);
    // The set's insert succeeds once per type, so partners leaving the canvas are checked only on
    // the first picture of each stimulus type.
    if (partners_checked.insert(p.stimulus).second) WarnIfPartnersLeave(stimulus, plan, err);
    stage.option = "--out";
    // Without a research option the file holds the engine's surface as the
    // window saves it, byte for byte.
    if (drawer.ChangesPicture()) {
      WritePicture(stimulus.picture, p.file);
    } else {
      WritePicture(drawer.Surface(), p.file);
    }
    // A picture is recorded only after its files are written, so when a failure is reported, the
    // record's size counts complete pictures.
    DrawnPicture drawn{stimulus.pairs_drawn, stimulus.signal_pairs_drawn, {}};
    if (!pairs_files.empty()) {
      stage.option = "--pairs";
      WriteText(PairsText(stimulus), pairs_files[k]);
      drawn.pairs_file = pairs_files[k];
    }
    record.pictures.push_back(std::move(drawn));
    // The carriage return rewrites one progress line; a newline ends it after the loop, or before
    // a failure message.
    if (show_progress) err << '\r' << kProgram << ": picture " << k + 1 << " of " << total << std::flush;
  }
}

void PrintUsageError(std::ostream& err, const std::string& reason) {
  err << kProgram << ": " << reason << "\nTry '" << kProgram << " --help'\n";
}

}  // namespace

uint32_t EntropySeedSource::NewSeed() { return EntropySeed(); }

int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, SeedSource& seeds,
              bool show_progress) {
  Options options;
  SetPlan plan;
  std::vector<std::string> pairs_files;
  FileStage stage;
  std::optional<SetLock> lock;
  try {
    options = ParseOptions(args);
    if (options.help) {
      out << UsageText() << std::flush;
      if (!out) throw Failure("the usage could not be written to standard output");
      return kExitOk;
    }
    if (options.version) {
      out << kProgram << ' ' << kVersion << '\n';
      return kExitOk;
    }
    // A drawn seed is printed only after every check below has passed, so a refused run prints no
    // seed.
    const uint32_t seed = options.seed ? *options.seed : seeds.NewSeed();
    plan = PlanSet(options, seed);
    CheckCanvas(plan, options.research);
    CheckFormats(plan);
    pairs_files = PairsFileNames(options, plan);
    CheckTargets(plan, pairs_files, stage);
    stage.option = "--manifest";
    // The lock is taken in the --manifest stage, so a lock failure names that option; it stays
    // held in the optional until RunRender returns.
    if (!plan.manifest.empty()) lock.emplace(plan.manifest);
    stage.option = "--out";
    if (!options.seed) {
      // A seed that nobody sees cannot make the pictures again.
      out << "seed: " << seed << std::endl;
      if (!out) throw Failure("the seed could not be written to standard output");
    }
  } catch (const UsageError& e) {
    PrintUsageError(err, e.what());
    return kExitUsage;
  } catch (const Failure& e) {
    err << kProgram << ": " << DescribeFailure(e.message(), options, stage.option) << '\n';
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    err << kProgram << ": " << DescribeFailure(msg::kOutOfResources, options, stage.option) << '\n';
    return kExitFailure;
  }

  WarnAboutSettings(plan, options.research, err);
  // Progress is shown only for a set of more than one picture.
  show_progress = show_progress && plan.pictures.size() > 1;
  SetRecord record;
  record.command_line = CommandLine(args);
  try {
    DrawAndWrite(options, plan, pairs_files, err, show_progress, record, stage);
    stage.option = "--manifest";
    if (!plan.manifest.empty()) {
      if (lock) lock->ManifestComing();
      WriteManifest(plan, options, record);
    }
  } catch (const std::exception& e) {
    if (show_progress) err << '\n';
    const auto* failure = dynamic_cast<const Failure*>(&e);
    // Out of memory and Failure keep their own messages; any other exception gives its what()
    // text.
    const std::string message = dynamic_cast<const std::bad_alloc*>(&e) ? msg::kOutOfResources
                                : failure                               ? failure->message()
                                                                        : e.what();
    err << kProgram << ": " << DescribeFailure(message, options, stage.option) << '\n';
    const size_t written = record.pictures.size();
    if (written > 0) {
      err << kProgram << ": stopped after " << written << " of " << plan.pictures.size()
          << " pictures; no manifest was written\n";
    }
    return kExitFailure;
  }
  if (show_progress) err << '\n';
  return kExitOk;
}

}  // namespace vorlane::render
