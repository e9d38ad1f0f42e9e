pragma ComponentBehavior: Bound
import QtQuick

// Clips its content to the cut-corner outline (top-left and bottom-right corners cut at 45 degrees).
// Both cuts lie on parallel diagonals, so one clipping strip rotated by 45 degrees inside the item's own
// rectangular clip gives the exact outline; the content is turned back so it keeps the item's coordinates.
Item {
    id: root
    property real cut: 6
    default property alias content: inner.data
    clip: true
    // The software renderer takes an opaque child to cover its whole rectangle, skips painting what lies
    // behind it and so leaves the cut corners unpainted after a redraw; a hair of translucency stops that.
    opacity: 0.999

    readonly property real c: Math.max(0, Math.min(cut, width / 2, height / 2))

    Item {
        x: (root.c + root.width) / 2
        y: (root.c - root.width) / 2
        width: Math.max(0, (root.width + root.height - 2 * root.c) / Math.SQRT2)
        height: (root.width + root.height) / Math.SQRT2
        transformOrigin: Item.TopLeft
        rotation: 45
        clip: true

        Item {
            id: inner
            x: -root.c / Math.SQRT2
            y: root.width / Math.SQRT2
            width: root.width
            height: root.height
            transformOrigin: Item.TopLeft
            rotation: -45
        }
    }
}
