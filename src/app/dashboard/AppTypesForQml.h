#pragma once

#include "app/LegalService.h"
#include "app/UpdaterService.h"

#include <QtQml/qqml.h>

namespace kestrova::app {

// The shell's own services under their names in QML, so the settings window declares what it reads of
// them and the QML tools check it. Views never make one: the program hands its own in.
struct LegalServiceForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::app::LegalService)
    QML_NAMED_ELEMENT(LegalService)
    QML_UNCREATABLE("The agreement's state is the program's own.")
};

struct UpdaterServiceForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::app::UpdaterService)
    QML_NAMED_ELEMENT(UpdaterService)
    QML_UNCREATABLE("The update check is the program's own.")
};

} // namespace kestrova::app
