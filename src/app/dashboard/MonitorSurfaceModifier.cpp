/*
 * Reports changes in an element's demand through one process-wide hook. Both setters and the end
 * of QML construction lead to update(), which compares the wanted surface with the one held and
 * reports only a difference; the destructor lowers what is still held.
 */
#include "app/dashboard/MonitorSurfaceModifier.h"

namespace kestrova::app {
namespace {

MonitorSurfaceModifier::DemandHook& demandHook() {
    static MonitorSurfaceModifier::DemandHook hook;
    return hook;
}

} // namespace

void MonitorSurfaceModifier::setDemandHook(DemandHook hook) { demandHook() = std::move(hook); }

MonitorSurfaceModifier::MonitorSurfaceModifier(QObject* parent) : QObject(parent) {}

MonitorSurfaceModifier::~MonitorSurfaceModifier() {
    if (!raised_.isEmpty() && demandHook()) demandHook()(raised_, false);
}

void MonitorSurfaceModifier::setSurface(const QString& surface) {
    if (surface == surface_) return;
    surface_ = surface;
    update();
    emit surfaceChanged();
}

void MonitorSurfaceModifier::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    update();
    emit activeChanged();
}

void MonitorSurfaceModifier::componentComplete() {
    building_ = false;
    update();
}

void MonitorSurfaceModifier::update() {
    if (building_) return;
    const QString wanted = active_ ? surface_ : QString();
    if (wanted == raised_) return;
    const QString previous = std::exchange(raised_, wanted);
    auto& hook = demandHook();
    if (!hook) return;
    // Raise before lower, so total demand does not touch zero in between: switching from "a" to
    // "b" calls hook("b", true), then hook("a", false).
    if (!wanted.isEmpty()) hook(wanted, true);
    if (!previous.isEmpty()) hook(previous, false);
}

} // namespace kestrova::app
