#pragma once

#include "overview/MemoryCleaner.h"

#include <QString>

namespace kestrova::overview {

// What the clean controls (the popover's menu row and the standalone button) show for a cleaner phase.
namespace memoryCleanControls {

inline const QString kButtonTitle = QStringLiteral("Free Up Memory");
inline const QString kButtonTooltip = QStringLiteral("Free inactive memory (like a one-click memory boost)");

// Both controls ignore presses during a run.
bool enabled(const MemoryCleaner::Phase& phase);
// The menu row's text: the status, or the button title while idle.
QString menuRowText(const MemoryCleaner::Phase& phase);
// "teal" after a run, "orange" after a failure, "primary" otherwise.
QString menuRowColorName(const MemoryCleaner::Phase& phase);
bool menuRowHoverFill(bool hovering, const MemoryCleaner::Phase& phase);
// The standalone button's status line, shown only when asked for, when there is a text and not while running.
bool statusLineVisible(bool showsStatus, const MemoryCleaner::Phase& phase);
QString statusLineColorName(const MemoryCleaner::Phase& phase);

} // namespace memoryCleanControls
} // namespace kestrova::overview
