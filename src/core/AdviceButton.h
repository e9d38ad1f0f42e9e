#pragma once

#include "core/AdviceAction.h"

#include <QString>

namespace kestrova::core {

// One button of an advice card or of a row inside it.
struct AdviceButton {
    QString label;
    AdviceAction action;

    friend bool operator==(const AdviceButton&, const AdviceButton&) = default;
};

} // namespace kestrova::core
