pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kestrova.UI

// Recent live samples as a smooth curve over a soft area, with an optional band of a second series,
// dashed guides and a glowing marker on the newest sample. New samples morph the curve into shape.
Item {
    id: root
    property var values: []
    property color tint: Theme.blue
    property var band: []
    property var bandTint: undefined     // a colour; no band without one
    property real ceiling: NaN           // NaN or 0: scale to the data
    property var guides: []              // [{ value, tint }]
    property string placeholder: ""
    property string accessibilityTitle: ""
    // The flat colour the chart stands on, when it does (see CutCornerClip).
    property var matte: undefined

    implicitHeight: 64
    implicitWidth: 240

    TraceRibbonModel {
        id: geo
        values: root.values
        band: root.band
        bandTinted: root.bandTint !== undefined && root.bandTint !== null
        ceiling: root.ceiling
        guides: root.guides
        width: root.width
        height: root.height
        placeholder: root.placeholder
        accessibilityTitle: root.accessibilityTitle
        still: Motion.still
        morph: morphPace.value
        bandMorph: bandMorphPace.value
        onMorphStarted: morphPace.run(0, 1)
        onBandMorphStarted: bandMorphPace.run(0, 1)
    }
    // A Shape takes a new path when the window polishes it, and an item changed while polishing asks for
    // one more, empty frame; polished as soon as the path changes, it draws on the frame already asked for.
    // (A connection made here runs after the paths' own bindings.)
    // (Outside a window there is nothing to polish.)
    Component.onCompleted: geo.shapeChanged.connect(() => {
        if (!root.Window.window) return
        bandShape.ensurePolished()
        areaShape.ensurePolished()
        curveShape.ensurePolished()
    })
    // Motion reduced mid-morph: the model already shows the destination, and the runs end there.
    PacedValue { id: morphPace; target: 1; curve: PacedValue.Ease; duration: Motion.slowEaseDuration; still: Motion.still }
    PacedValue { id: bandMorphPace; target: 1; curve: PacedValue.Ease; duration: Motion.slowEaseDuration; still: Motion.still }

    CutCornerClip {
        anchors.fill: parent
        cut: 6
        matte: root.matte

        // The fill and the grid, drawn once; the curve and its area change above them.
        ChartBackdrop {
            anchors.fill: parent
            cut: 6
            fillColor: Theme.alpha(Theme.primary, 0.04)
            gridSpacing: 16
            gridColor: Theme.alpha(Theme.primary, 0.07)
            gridWidth: 0.5
        }
        Shape {
            id: bandShape
            anchors.fill: parent
            visible: geo.showBand
            ShapePath {
                strokeColor: "transparent"
                fillColor: geo.showBand ? Theme.alpha(root.bandTint, 0.3) : "transparent"
                PathSvg { path: geo.bandPath }
            }
        }
        Shape {
            id: areaShape
            anchors.fill: parent
            ShapePath {
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: 0; y1: 0; x2: 0; y2: root.height
                    GradientStop { position: 0; color: Theme.alpha(root.tint, 0.28) }
                    GradientStop { position: 1; color: Theme.alpha(root.tint, 0.02) }
                }
                PathSvg { path: geo.areaPath }
            }
        }
        // The dashed guides over the area, drawn once for their heights.
        ChartBackdrop {
            objectName: "guides"
            anchors.fill: parent
            guideYs: geo.guideYs
            guideColors: root.guides.map(guide => Theme.alpha(guide.tint, 0.55))
        }
        Shape {
            id: curveShape
            anchors.fill: parent
            ShapePath {
                fillColor: "transparent"
                strokeColor: root.tint
                strokeWidth: 1.6
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: geo.curvePath }
            }
        }
        Item {
            visible: geo.showMarker
            x: geo.markerX
            y: geo.markerY
            Rectangle {
                x: -6.5; y: -6.5; width: 13; height: 13; radius: 6.5
                color: Theme.alpha(root.tint, 0.22)
            }
            Rectangle {
                x: -2.5; y: -2.5; width: 5; height: 5; radius: 2.5
                color: root.tint
            }
        }
    }
    PlainLabel {
        anchors.centerIn: parent
        visible: geo.placeholderShown
        text: root.placeholder
        font.family: Theme.fontFamily
        font.pixelSize: 10
        font.weight: Font.DemiBold
        color: Theme.tertiary
    }

    Accessible.role: Accessible.Chart
    Accessible.name: geo.accessibleName
    Accessible.description: geo.accessibleValue
}
