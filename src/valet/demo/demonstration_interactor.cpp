#include "valet/demo/demonstration_interactor.h"

#include "valet/demo/fake_valet_interactor.h"

namespace {

// Long enough for the domain list's busy display to show, as a real command would.
constexpr double demonstrationDelay = 0.5;

}  // namespace

void installDemonstrationInteractor() {
  ValetInteractor::install(std::make_shared<FakeValetInteractor>(demonstrationDelay));
}
