/*
 * Forwards reported outcomes to a presenter it owns as a child, and relays its still signal.
 */
#include "ui/ReportedActionResult.h"

namespace kestrova::ui {

ReportedActionResult::ReportedActionResult(QObject* parent)
    : QObject(parent), presenter_(new ActionResultPresenter(this)) {
    connect(presenter_, &ActionResultPresenter::stillChanged, this, &ReportedActionResult::stillChanged);
}

void ReportedActionResult::setReported(const ActionOutcome& reported) {
    if (reported == reported_) return;
    reported_ = reported;
    emit reportedChanged();
    // An outcome set before showing is still stored, so setting it again later is no change.
    if (shown_ && reported.isValid()) presenter_->setOutcome(reported);
}

} // namespace kestrova::ui
