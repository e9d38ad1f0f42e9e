/*
 * Answers the output and mode queries from two independent lists, both empty until a test fills
 * them.
 */
#pragma once

#include "platform/DisplayOutputs.h"

namespace kestrova::platform::fake {

class FakeDisplayOutputs final : public DisplayOutputs {
public:
    QList<DisplayOutput> outputs() override { return value; }
    QList<OutputMode> modes() override { return modeValue; }
    QList<DisplayOutput> value;
    QList<OutputMode> modeValue;
};

} // namespace kestrova::platform::fake
