/*
 * Describes a single page as a name, a caption and a render function, which loads the QML and
 * hands over a step that sets two phases on it.
 */
#include "ReactorShot.h"

#include "benchmark_views/BenchFuse.h"
#include "ui/UIDensity.h"

#include <QVariant>

namespace kestrova::shot {

using benchmark_views::BenchFusePhase;

QList<ShotPage> reactorPages() {
    return {{QStringLiteral("reactor"),
             QStringLiteral(
                 "the benchmark reactor at rest with a best score, during the fuse, igniting and running"),
             [](ShotOptions& options) {
                 // Long enough for the appear springs; the igniting gauge's phase turns shortly before.
                 return renderQml(
                     QStringLiteral("qrc:/kestrova-shot/pages/ReactorStates.qml"),
                     static_cast<int>(ui::UIDensity::cozy), true, options,
                     [](QObject* page) {
                         // Both names must match properties the page declares: setProperty() with
                         // an unknown name only adds a dynamic property, and a gauge bound to the
                         // declared one would not change.
                         page->setProperty("burning", QVariant::fromValue(BenchFusePhase::burning(3, 5)));
                         page->setProperty("igniting", QVariant::fromValue(BenchFusePhase::igniting()));
                     },
                     900);
             }}};
}

} // namespace kestrova::shot
