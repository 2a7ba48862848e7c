#pragma once
// Hooks that tests of the program reach through the environment; unset,
// they do nothing.
//
// Kill points: instants of a set's writing at which a test needs the
// program killed, to prove what a kill there leaves. Timing alone would
// rarely hit them. The environment variable VORLANE_KILL_AT names one,
// "instant" or "instant@picture" (pictures counted from 0; 0 when left
// out), and the program raises SIGKILL there; unset, nothing happens.
//   landing-recorded  a picture's landing record written, no file renamed
//   between-files     its picture file in place, its pairs file not yet
//   files-placed      all its files in place, its manifest line not written
//   line-written      its manifest line written, the landing record not ended
#include <cstddef>

namespace vorlane::render {

// VORLANE_TEST_NAMED_TEMPORARIES (any value) makes every save use a named
// temporary file, as on a file system without unnamed ones.
//
// Reads the variables (once); when VORLANE_KILL_AT names between-files,
// hooks the save's commit of several files.
void ArmTestHooks();
// Kills the program when instant and picture are the named ones. Also marks
// picture as the one landing, for between-files.
void KillPoint(const char* instant, size_t picture);

}  // namespace vorlane::render
