pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kestrova.UI

// One series as a line over a soft area on the fixed range minValue…maxValue, with optional axes.
Item {
    id: root
    property var values: []
    property color color: Theme.blue
    property real minValue: 0
    property real maxValue: 100
    property bool showAxes: false

    implicitHeight: 80
    implicitWidth: 240

    readonly property real axisWidth: showAxes ? 30 : 0
    readonly property real axisHeight: showAxes ? 14 : 0

    TrendChartModel {
        id: geo
        values: root.values
        minValue: root.minValue
        maxValue: root.maxValue
        width: plot.width
        height: plot.height
        still: Motion.still
        morph: morphPace.value
        onMorphStarted: morphPace.run(0, 1)
    }
    // A Shape takes a new path when the window polishes it, and an item changed while polishing asks for
    // one more, empty frame; polished as soon as the path changes, it draws on the frame already asked for.
    // (A connection made here runs after the paths' own bindings.)
    // (Outside a window there is nothing to polish.)
    Component.onCompleted: geo.shapeChanged.connect(() => { if (root.Window.window) shape.ensurePolished() })
    PacedValue { id: morphPace; target: 1; curve: PacedValue.Ease; duration: 600; still: Motion.still }

    Item {
        id: plot
        x: 0
        y: 0
        width: root.width - root.axisWidth
        height: root.height - root.axisHeight
        clip: true

        // Rules at a quarter, a half, three quarters and the bottom edge.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                y: Math.min(plot.height - 1, (index + 1) * plot.height / 4)
                width: plot.width
                height: 1
                color: Theme.alpha(Theme.secondary, 0.35)
            }
        }
        Shape {
            id: shape
            anchors.fill: parent
            ShapePath {
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: 0; y1: 0; x2: 0; y2: plot.height
                    GradientStop { position: 0; color: Theme.alpha(root.color, 0.35) }
                    GradientStop { position: 1; color: Theme.alpha(root.color, 0.02) }
                }
                PathSvg { path: geo.areaPath }
            }
            ShapePath {
                fillColor: "transparent"
                strokeWidth: 1.8
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                strokeColor: root.color
                PathSvg { path: geo.linePath }
            }
        }
    }

    Repeater {
        model: KeyedListModel { values: root.showAxes ? geo.valueAxisLabels : [] }
        PlainLabel {
            required property int index
            required property string modelData
            x: plot.width + 4
            y: Math.max(0, Math.min(plot.height - height, index * plot.height / 4 - height / 2))
            text: modelData
            font.family: Theme.fontFamily
            font.pixelSize: 9
            color: Theme.secondary
        }
    }
    Repeater {
        model: KeyedListModel { values: root.showAxes ? geo.sampleAxisLabels : [] }
        PlainLabel {
            required property int index
            required property string modelData
            x: index === 0 ? 0 : plot.width - width
            y: plot.height + 2
            text: modelData
            font.family: Theme.fontFamily
            font.pixelSize: 9
            color: Theme.secondary
        }
    }
}
