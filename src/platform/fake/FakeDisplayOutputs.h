#pragma once

#include "platform/DisplayOutputs.h"

namespace kestrova::platform::fake {

class FakeDisplayOutputs final : public DisplayOutputs {
public:
    QList<DisplayOutput> outputs() override { return value; }
    QList<DisplayOutput> value;
};

} // namespace kestrova::platform::fake
