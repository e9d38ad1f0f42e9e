/*
 * Ties the clean controls to a cleaner and answers their properties by passing its current phase
 * to the memoryCleanControls functions.
 */
#include "overview/MemoryCleanControlsModel.h"

#include "overview/MemoryCleanControls.h"

namespace kestrova::overview {

void MemoryCleanControlsModel::setCleaner(MemoryCleaner* cleaner) {
    if (cleaner == cleaner_) return;
    // Drops the old cleaner's connections to this object only; otherwise its later phases would
    // still trigger updates here.
    if (cleaner_) disconnect(cleaner_, nullptr, this, nullptr);
    cleaner_ = cleaner;
    if (cleaner) {
        connect(cleaner, &MemoryCleaner::phaseChanged, this, &MemoryCleanControlsModel::changed);
        // Qt clears the QPointer before destroyed is emitted, so getters re-read on this signal
        // already see no cleaner.
        connect(cleaner, &QObject::destroyed, this, &MemoryCleanControlsModel::changed);
    }
    emit changed();
}

// Without a cleaner the controls stay disabled and their status line hidden.
bool MemoryCleanControlsModel::enabled() const { return cleaner_ && memoryCleanControls::enabled(phase()); }
QString MemoryCleanControlsModel::menuRowText() const { return memoryCleanControls::menuRowText(phase()); }
QString MemoryCleanControlsModel::menuRowColor() const { return memoryCleanControls::menuRowColorName(phase()); }
bool MemoryCleanControlsModel::menuRowHoverFill() const {
    return memoryCleanControls::menuRowHoverFill(hovering_, phase());
}
bool MemoryCleanControlsModel::statusVisible() const {
    return cleaner_ && memoryCleanControls::statusLineVisible(showsStatus_, phase());
}
// Without a cleaner the colour is teal, matching any phase but failed.
QString MemoryCleanControlsModel::statusColor() const {
    return cleaner_ ? memoryCleanControls::statusLineColorName(phase()) : QStringLiteral("teal");
}

} // namespace kestrova::overview
