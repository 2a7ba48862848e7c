#include "render_run.h"

#include <sys/stat.h>

#include <filesystem>
#include <new>
#include <random>
#include <set>

#include "failure.h"
#include "manifest.h"
#include "pairs_file.h"
#include "picture_writer.h"
#include "render_options.h"
#include "run_messages.h"
#include "safe_file.h"
#include "set_plan.h"
#include "stimulus.h"
#include "version.h"

namespace vorlane::render {

namespace {

// A failure while writing one kind of file, to name the option it comes from.
struct FileStage {
  std::string option = "--out";
};

// Refuses, before anything is drawn, a name whose folder does not exist or
// that names a folder: the save would fail there with the same message.
void CheckTargets(const SetPlan& plan, const std::vector<std::string>& pairs_files, FileStage& stage) {
  namespace fs = std::filesystem;
  std::set<std::string> good_folders;
  const auto check = [&](const std::string& file, const std::string& key) {
    struct stat st {};
    if (file.empty() || (::stat(key.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
      throw Failure(msg::CannotCreate(file));
    }
    const std::string folder = fs::path(key).parent_path().string();
    if (good_folders.count(folder)) return;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw Failure(msg::CannotCreate(file));
    good_folders.insert(folder);
  };
  stage.option = "--out";
  for (const Picture& p : plan.pictures) check(p.file, p.key);
  stage.option = "--pairs";
  for (const std::string& name : pairs_files) check(name, PathKey(name));
  stage.option = "--manifest";
  if (!plan.manifest.empty()) check(plan.manifest, plan.manifest_key);
  stage.option = "--out";
}

// Refuses a picture name whose extension names no format this installation
// writes, before anything is written.
void CheckFormats(const SetPlan& plan) {
  for (const Picture& p : plan.pictures) {
    const auto format = PictureFormatOf(p.file);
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
    if (partners_checked.insert(p.stimulus).second) WarnIfPartnersLeave(stimulus, plan, err);
    stage.option = "--out";
    // Without a research option the file holds the engine's surface as the
    // window saves it, byte for byte.
    if (drawer.ChangesPicture()) {
      WritePicture(stimulus.picture, p.file);
    } else {
      WritePicture(drawer.Surface(), p.file);
    }
    DrawnPicture drawn{stimulus.pairs_drawn, stimulus.signal_pairs_drawn, {}};
    if (!pairs_files.empty()) {
      stage.option = "--pairs";
      WriteText(PairsText(stimulus), pairs_files[k]);
      drawn.pairs_file = pairs_files[k];
    }
    record.pictures.push_back(std::move(drawn));
    if (show_progress) err << '\r' << kProgram << ": picture " << k + 1 << " of " << total << std::flush;
  }
}

void PrintUsageError(std::ostream& err, const std::string& reason) {
  err << kProgram << ": " << reason << "\nTry '" << kProgram << " --help'\n";
}

}  // namespace

uint32_t EntropySeedSource::NewSeed() {
  std::random_device device;
  return static_cast<uint32_t>(device());
}

int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, SeedSource& seeds,
              bool show_progress) {
  Options options;
  SetPlan plan;
  std::vector<std::string> pairs_files;
  FileStage stage;
  try {
    options = ParseOptions(args);
    if (options.help) {
      out << UsageText();
      return kExitOk;
    }
    if (options.version) {
      out << kProgram << ' ' << kVersion << '\n';
      return kExitOk;
    }
    const uint32_t seed = options.seed ? *options.seed : seeds.NewSeed();
    plan = PlanSet(options, seed);
    CheckCanvas(plan, options.research);
    CheckFormats(plan);
    pairs_files = PairsFileNames(options, plan);
    CheckTargets(plan, pairs_files, stage);
    if (!options.seed) out << "seed: " << seed << std::endl;
  } catch (const UsageError& e) {
    PrintUsageError(err, e.what());
    return kExitUsage;
  } catch (const Failure& e) {
    err << kProgram << ": " << DescribeFailure(e.message(), options, stage.option) << '\n';
    return kExitFailure;
  }

  WarnAboutSettings(plan, options.research, err);
  show_progress = show_progress && plan.pictures.size() > 1;
  SetRecord record;
  record.command_line = CommandLine(args);
  try {
    DrawAndWrite(options, plan, pairs_files, err, show_progress, record, stage);
    stage.option = "--manifest";
    if (!plan.manifest.empty()) WriteManifest(plan, options, record);
  } catch (const std::exception& e) {
    if (show_progress) err << '\n';
    const auto* failure = dynamic_cast<const Failure*>(&e);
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
