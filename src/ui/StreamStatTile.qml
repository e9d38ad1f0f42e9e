pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A summary tile of a section's top row: the kit's metric tile with a detail line and never a meter or
// a sparkline. It sets no width of its own.
MetricTile {
    required title
    required value
    required detail
    required symbol
    required tint
    fraction: undefined
    history: undefined
}
