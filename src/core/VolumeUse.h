#pragma once

#include <QtGlobal>

namespace kestrova::core {

struct ResourceSnapshot;

// The share of a volume in use, as `df` gives it: used ÷ (used + available). The blocks a filesystem keeps
// in reserve (for root) are neither used nor available, so they count on neither side; dividing by the
// volume's size instead would read low by the reserve, and counting size − available as used would read
// high by it. 0 for a volume with nothing used or nothing known.
double volumeUsedFraction(quint64 usedBytes, quint64 availableBytes);
// The home volume of a sample: its used bytes against what can still be written.
double volumeUsedFraction(const ResourceSnapshot& snapshot);

} // namespace kestrova::core
