// Writes the sample figure (docs/figure_sample.png) to the path given, in any export format.
#include <cstdio>
#include <exception>

#include "figure/save.h"
#include "sample_figure.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT [N]\n", argv[0]);
    return 2;
  }
  const int n = argc > 2 ? std::atoi(argv[2]) : 100;
  try {
    tarvek::figure::save(tarvek::figure::sample::roc_like(n > 0 ? n : 100, true), argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
