#pragma once

// Restarts the PHP-FPM service of the linked PHP ("services restart" and its formula, with sudo)
// and returns once the command has ended, so that what follows (a preset's notification) comes
// after the restart. The outcome is not judged. Blocks: background jobs only.
void restartPhpFpmAndWait();
