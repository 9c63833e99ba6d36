#pragma once

// Puts the demonstration interactor in place of the real one, so that an action on a
// demonstration site changes the demonstration lists and never runs a command. Called by
// Valet::installMarketingModeScanner together with the demonstration scanner.
void installDemonstrationInteractor();
