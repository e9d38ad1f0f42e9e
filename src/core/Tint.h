#pragma once

#include <QObject>

namespace kestrova::core {

// A namespace of its own: a namespace carries one meta-object, and core is shared.
namespace tint {
Q_NAMESPACE
// The colour a model picks for a figure, a state or a series; the theme resolves it in its light or
// dark form. `none` is no colour at all (nothing drawn).
enum class Tint {
    none,
    blue, purple, orange, teal, green, indigo, yellow, red, pink, brown, gray, cyan, mint,
    primary, secondary, tertiary, quaternary,
    accent,
    // The resource colours, as the theme assigns them.
    cpu, memory, disk, network, gpu, performance, efficiency, ai,
};
Q_ENUM_NS(Tint)
} // namespace tint

using Tint = tint::Tint;

} // namespace kestrova::core
