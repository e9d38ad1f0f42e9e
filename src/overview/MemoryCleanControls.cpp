/*
 * Maps a cleaner phase to the texts, colours and visibility of the clean controls, without keeping
 * any state.
 */
#include "overview/MemoryCleanControls.h"

namespace kestrova::overview::memoryCleanControls {

using Kind = MemoryCleaner::PhaseKind;

bool enabled(const MemoryCleaner::Phase& phase) { return phase.kind != Kind::running; }

// Idle is the phase without a status text, so it falls back to the title.
QString menuRowText(const MemoryCleaner::Phase& phase) { return phase.statusText().value_or(kButtonTitle); }

QString menuRowColorName(const MemoryCleaner::Phase& phase) {
    switch (phase.kind) {
    case Kind::done: return QStringLiteral("teal");
    case Kind::failed: return QStringLiteral("orange");
    default: return QStringLiteral("primary");
    }
}

bool menuRowHoverFill(bool hovering, const MemoryCleaner::Phase& phase) { return hovering && phase.kind != Kind::running; }

// Running has a status text too, so it must be excluded by kind; idle drops out for lack of one.
bool statusLineVisible(bool showsStatus, const MemoryCleaner::Phase& phase) {
    return showsStatus && phase.kind != Kind::running && phase.statusText().has_value();
}

QString statusLineColorName(const MemoryCleaner::Phase& phase) {
    return phase.kind == Kind::failed ? QStringLiteral("orange") : QStringLiteral("teal");
}

} // namespace kestrova::overview::memoryCleanControls
