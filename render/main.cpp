// vorlane-render: draws Glass patterns from the command line with the
// window's engine, one picture or a reproducible stimulus set.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "render_run.h"
#include "save_signals.h"

int main(int argc, char** argv) {
  vorlane::SetUpSignalsForSaving();
  // A closed standard stream would be taken by the first picture opened, and
  // messages meant for it would land in the picture: each gets /dev/null.
  // Standard output stays failed, so that a seed printed there is not lost
  // unnoticed.
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (fd == STDOUT_FILENO) std::cout.setstate(std::ios::badbit);
  }
  // A set keeps many files open at once: as many as the system lets it.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  vorlane::render::EntropySeedSource seeds;
  return vorlane::render::RunRender(args, std::cout, std::cerr, seeds, ::isatty(STDERR_FILENO) == 1);
}
