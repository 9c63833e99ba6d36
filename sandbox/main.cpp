#include "demonstration.h"
#include "fake_homebrew.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <exception>

namespace {

// Written last, so a layout that was cut short is made anew the next time.
QString completeMarker() {
  return FakeHomebrew::stateDirectory() + QStringLiteral("/demonstration-laid-out");
}

}  // namespace

// Lays out the demonstration sandbox in DIR, the sandbox's own folder that scripts/run keeps
// between runs: DIR/prefix, which the caller has mounted over /usr/local in a private mount
// namespace, and DIR/home. A sandbox laid out before keeps its state; only the fake tools are
// written anew.
//
//   corvane-sandbox --state DIR
int main(int argc, char** argv) {
  if (argc != 3 || QString::fromLocal8Bit(argv[1]) != QLatin1String("--state")) {
    std::fprintf(stderr, "usage: %s --state DIR\n", argv[0]);
    return 2;
  }
  if (const auto reason = FakeHomebrew::adoptSandbox(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "corvane-sandbox: %s\n", qPrintable(*reason));
    return 1;
  }
  try {
    if (QFile::exists(completeMarker())) {
      FakeHomebrew::refreshTools();
      std::printf("corvane-sandbox: kept the sandbox of the last run\n");
      return 0;
    }
    FakeHomebrew::reset(Demonstration::layout());
    Demonstration::populate();
    FakeHomebrew::writeBytes(completeMarker(), {});
    std::printf("corvane-sandbox: laid the sandbox out anew\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "corvane-sandbox: %s\n", error.what());
    return 1;
  }
  return 0;
}
