// vorlane-render: draws Glass patterns from the command line with the
// window's engine, one picture or a reproducible stimulus set.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "render_run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  vorlane::render::EntropySeedSource seeds;
  return vorlane::render::RunRender(args, std::cout, std::cerr, seeds, ::isatty(STDERR_FILENO) == 1);
}
