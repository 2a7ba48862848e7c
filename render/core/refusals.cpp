/*
 * Turns the core's exceptions and memory shortfalls into api::Refusal values, each with a kind, a
 * keyword spelt for the caller's front end and a message. OutOfMemory gives both out-of-memory
 * refusals one wording. RefusalOfCurrent must run inside a catch block, since it rethrows the
 * exception in flight to sort it by type, and anything it does not catch leaves it again.
 */
#include "refusals.h"

#include <new>

#include "failure.h"
#include "messages.h"
#include "option_table.h"

namespace vorlane::render {

std::string UnknownText(std::string_view given, std::string_view nearest, api::Spelling spelling) {
  // The command line quotes the given option but not the suggestion, which is spelt as an option;
  // other front ends quote both.
  if (spelling == api::Spelling::CommandLine) {
    std::string text = "unknown option '" + std::string(given) + "'";
    if (!nearest.empty()) text += "; did you mean " + Spell(nearest, spelling) + "?";
    return text;
  }
  std::string text = "unknown setting '" + std::string(given) + "'";
  if (!nearest.empty()) text += "; did you mean '" + Spell(nearest, spelling) + "'?";
  return text;
}

namespace {

// The out-of-memory wording, once: the window's message and what it means.
api::Refusal OutOfMemory(std::string_view option, const std::string& why, api::Spelling spelling) {
  api::Refusal refusal;
  refusal.kind = api::RefusalKind::OutOfMemory;
  refusal.keyword = Spell(option, spelling);
  const std::string window = msg::kOutOfResources;
  // The command line leads with the window's message and explains it in brackets; other spellings
  // lead with the explanation.
  refusal.message = refusal.keyword + ": " +
                    (spelling == api::Spelling::CommandLine ? window + " (" + why + ")" : why + " (" + window + ")");
  return refusal;
}

}  // namespace

api::Refusal PictureOutOfMemory(int64_t width, int64_t height, api::Spelling spelling) {
  // A square picture is named by the width's option.
  return OutOfMemory(width >= height ? "canvas-width" : "canvas-height",
                     "not enough memory for the picture of " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels",
                     spelling);
}

api::Refusal FramesOutOfMemory(const api::FrameShape& shape, api::Spelling spelling) {
  return OutOfMemory("frames",
                     "not enough memory for " + std::to_string(shape.count) + " frames of " +
                         std::to_string(shape.width) + " x " + std::to_string(shape.height) + " pixels (" +
                         std::to_string(shape.bytes) + " bytes)",
                     spelling);
}

api::Refusal RefusalOfCurrent(api::Spelling spelling, std::string_view file_option) {
  api::Refusal refusal;
  refusal.kind = api::RefusalKind::BadValue;
  try {
    // Rethrows the exception being handled, so that the handlers below sort it; with none in
    // flight, throw; calls std::terminate.
    throw;
  } catch (const UnknownSetting& e) {
    refusal.kind = api::RefusalKind::UnknownSetting;
    refusal.keyword = e.keyword;
    refusal.nearest = e.nearest.empty() ? "" : Spell(e.nearest, spelling);
    refusal.message = UnknownText(e.keyword, e.nearest, spelling);
  } catch (const OptionError& e) {
    refusal.keyword = Spell(e.option(), spelling);
    refusal.message = DescribeOptionError(e, spelling);
  } catch (const UsageError& e) {
    refusal.kind = api::RefusalKind::BadArgument;
    refusal.message = e.what();
  } catch (const Failure& e) {
    // A Failure carrying the window's out-of-resources message counts as out of memory; its
    // keyword is its first field's option.
    if (e.message() == msg::kOutOfResources) refusal.kind = api::RefusalKind::OutOfMemory;
    if (!e.fields().empty()) refusal.keyword = Spell(OptionOf(e.fields().front()).name, spelling);
    refusal.message = DescribeFailure(e, spelling, file_option);
  } catch (const std::bad_alloc&) {
    refusal.kind = api::RefusalKind::OutOfMemory;
    refusal.message = DescribeFailure(Failure(msg::kOutOfResources), spelling);
  }
  return refusal;
}

}  // namespace vorlane::render
