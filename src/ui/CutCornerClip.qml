pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// Clips its content to the cut-corner outline (top-left and bottom-right corners cut at 45 degrees).
// Both cuts lie on parallel diagonals, so one clipping strip rotated by 45 degrees inside the item's own
// rectangular clip gives the exact outline; the content is turned back so it keeps the item's coordinates.
//
// Where the item stands on one flat colour, `matte` names it: the two corners are then covered in that
// colour instead. The software renderer turns a rotated clip into a region of one rectangle per pixel
// row and intersects every node under it with that region on every frame, which made an animated chart
// cost a tenth more to draw.
Item {
    id: root
    property real cut: 6
    property var matte: undefined
    default property alias content: inner.data
    readonly property bool matted: matte !== undefined && matte !== null
    clip: true
    // The software renderer takes an opaque child to cover its whole rectangle, skips painting what lies
    // behind it and so leaves the cut corners unpainted after a redraw; a hair of translucency stops that.
    opacity: matted ? 1 : 0.999

    readonly property real c: Math.max(0, Math.min(cut, width / 2, height / 2))

    Item {
        x: root.matted ? 0 : (root.c + root.width) / 2
        y: root.matted ? 0 : (root.c - root.width) / 2
        width: root.matted ? root.width : Math.max(0, (root.width + root.height - 2 * root.c) / Math.SQRT2)
        height: root.matted ? root.height : (root.width + root.height) / Math.SQRT2
        transformOrigin: Item.TopLeft
        rotation: root.matted ? 0 : 45
        clip: !root.matted

        Item {
            id: inner
            x: root.matted ? 0 : -root.c / Math.SQRT2
            y: root.matted ? 0 : root.width / Math.SQRT2
            width: root.width
            height: root.height
            transformOrigin: Item.TopLeft
            rotation: root.matted ? 0 : -45
        }
    }
    component Corner: Shape {
        id: corner
        property bool bottomRight: false
        width: root.c
        height: root.c
        visible: root.matted && root.c > 0
        ShapePath {
            strokeColor: "transparent"
            fillColor: root.matted ? root.matte : "transparent"
            startX: corner.bottomRight ? corner.width : 0
            startY: corner.bottomRight ? corner.height : 0
            PathLine { x: corner.bottomRight ? 0 : corner.width; y: corner.bottomRight ? corner.height : 0 }
            PathLine { x: corner.bottomRight ? corner.width : 0; y: corner.bottomRight ? 0 : corner.height }
        }
    }
    Corner {}
    Corner { x: root.width - root.c; y: root.height - root.c; bottomRight: true }
}
