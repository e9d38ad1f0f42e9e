#pragma once

class QThreadPool;

namespace kestrova::core {

// The pool the program's own background work runs on, as many threads as the machine has processors.
// Qt's global pool is left to Qt: its raster engine splits every larger fill across that pool and waits
// for it, so a long scan of ours there would hold up painting. When the application ends, the children
// its tasks run are ended and the pool is waited for, at most a few seconds.
QThreadPool* workPool();

// Caps Qt's global pool at two threads once the program's own work has a pool of its own. The raster
// engine wakes a thread for every 64 lines of a fill; on a machine with many processors, waking a dozen
// threads for the small fills of one frame costs more than the slices save.
void keepGlobalPoolForPainting();

} // namespace kestrova::core
