#include "demonstration.h"
#include "fake_homebrew.h"

#include <QString>

#include <cstdio>
#include <exception>

// Lays out the demonstration sandbox: the fake Homebrew prefix at /usr/local and the home folder
// given, both tmpfs of a private mount namespace that the caller (scripts/run) has made.
//
//   corvane-sandbox --home DIR
int main(int argc, char** argv) {
  if (argc != 3 || QString::fromLocal8Bit(argv[1]) != QLatin1String("--home")) {
    std::fprintf(stderr, "usage: %s --home DIR\n", argv[0]);
    return 2;
  }
  if (const auto reason = FakeHomebrew::adoptSandbox(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "corvane-sandbox: %s\n", qPrintable(*reason));
    return 1;
  }
  try {
    FakeHomebrew::reset(Demonstration::layout());
    Demonstration::populate();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "corvane-sandbox: %s\n", error.what());
    return 1;
  }
  return 0;
}
