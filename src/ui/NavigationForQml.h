#pragma once

#include "core/Navigation.h"

#include <QtQml/qqml.h>

namespace kestrova::ui {

// The dashboard's navigation under its own name in QML, so every view that steers the dashboard declares
// `property Navigation appState` and the QML tools check what it reads and writes. Views never make one:
// the program hands its own in.
struct NavigationForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::core::Navigation)
    QML_NAMED_ELEMENT(Navigation)
    QML_UNCREATABLE("The navigation is the program's own.")
};

} // namespace kestrova::ui
