/* One running application per user and launcher: a named mutex that the first instance holds for
 * its life, named after the launcher's full path (in one letter case) and the user's SID. A piece
 * of its own, linked only into launchers whose 1013 asks for it (see pieces.h). */
#ifndef OSTREL_LAUNCHER_SINGLE_INSTANCE_H
#define OSTREL_LAUNCHER_SINGLE_INSTANCE_H

#include "pieces.h"

/// What a second start does.
enum { INSTANCE_ANY = 0, INSTANCE_MESSAGE = 1, INSTANCE_FRONT = 2 };

/// `mode` INSTANCE_ANY lets every start go on (returns -1). Otherwise, returns -1 when this is
/// the first instance, which then holds the name until it ends; for a second instance, shows
/// message 1 and returns its exit code (INSTANCE_MESSAGE), or brings the first instance's main
/// window to the front and returns 0 (INSTANCE_FRONT).
PIECE_ENTRY int single_instance_check(int mode);

#endif
