#include "valet/demonstration_interactor.h"

void installDemonstrationInteractor() {
  // The Valet operations do not exist yet, so nothing can run a command on a site; the
  // demonstration interactor is put in place here once they do.
}
