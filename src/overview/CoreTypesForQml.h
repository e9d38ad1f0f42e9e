#pragma once

#include "core/CoreWorkload.h"

#include <QtQml/qqml.h>

namespace kestrova::overview {

// A pass's processor demand, as the Cores view hands it on.
struct CoreWorkloadForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::core::CoreWorkload)
    QML_VALUE_TYPE(coreWorkload)
};

} // namespace kestrova::overview
