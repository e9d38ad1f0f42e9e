pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kestrova.UI

// A recorded history per time bucket in a small cut-corner panel; buckets without data (null) leave gaps.
Item {
    id: root
    property var buckets: []
    property color tint: Theme.blue
    property real ceiling: 100
    property var guides: []          // [{ value, tint }]
    property string placeholder: ""
    property string accessibilityTitle: ""
    // The flat colour the chart stands on, when it does (see CutCornerClip).
    property var matte: undefined

    implicitHeight: 60
    implicitWidth: 240

    HistoryTraceModel {
        id: geo
        buckets: root.buckets
        ceiling: root.ceiling
        guides: root.guides
        width: root.width
        height: root.height
        placeholder: root.placeholder
        accessibilityTitle: root.accessibilityTitle
    }

    CutCornerClip {
        anchors.fill: parent
        cut: 6
        matte: root.matte

        ArcadeShape {
            anchors.fill: parent
            cut: 6
            fillColor: Theme.alpha(Theme.primary, 0.04)
        }
        // Rules at the top edge, a quarter, a half and three quarters; none at the bottom.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                y: index * root.height / 4
                width: root.width
                height: 1
                color: Theme.alpha(Theme.secondary, 0.25)
            }
        }
        Repeater {
            model: KeyedListModel { values: root.guides }
            Shape {
                id: guide
                required property int index
                required property var modelData
                anchors.fill: parent
                ShapePath {
                    fillColor: "transparent"
                    strokeColor: Theme.alpha(guide.modelData.tint, 0.5)
                    strokeWidth: 1
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [3, 3]
                    capStyle: ShapePath.FlatCap
                    joinStyle: ShapePath.MiterJoin
                    startX: 0
                    startY: geo.guideYs[guide.index] ?? 0
                    PathLine { x: root.width; y: geo.guideYs[guide.index] ?? 0 }
                }
            }
        }
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: 0; y1: 0; x2: 0; y2: root.height
                    GradientStop { position: 0; color: Theme.alpha(root.tint, 0.26) }
                    GradientStop { position: 1; color: Theme.alpha(root.tint, 0.02) }
                }
                PathSvg { path: geo.areaPath }
            }
            ShapePath {
                fillColor: "transparent"
                strokeColor: root.tint
                strokeWidth: 1.4
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: geo.linePath }
            }
        }
        Repeater {
            model: KeyedListModel { values: geo.dots }
            Rectangle {
                required property var modelData
                x: modelData.x - 1.5
                y: modelData.y - 1.5
                width: 3
                height: 3
                radius: 1.5
                color: root.tint
            }
        }
    }
    PlainLabel {
        anchors.centerIn: parent
        visible: !geo.hasValues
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
