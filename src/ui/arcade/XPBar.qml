pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Kestrova.UI

// The level bar: the level and its XP over a segmented meter, or, compact, a ring with the level in its
// centre beside the same texts. Everything in the XP colour.
Item {
    id: root
    property int level: 1
    property real into: 0
    property real span: 100
    property bool compact: false
    readonly property real fill: ArcadeRules.xpFill(into, span)
    readonly property string xpText: Math.round(into) + " / " + Math.round(span) + " XP"

    implicitWidth: compact ? compactRow.implicitWidth : 200
    implicitHeight: compact ? compactRow.implicitHeight : fullColumn.implicitHeight

    RowLayout {
        id: compactRow
        visible: root.compact
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 10
        // The ring: a faint track and the filled share from the top, clockwise.
        Item {
            objectName: "xpRing"
            implicitWidth: 46
            implicitHeight: 46
            Shape {
                anchors.fill: parent
                ShapePath {
                    fillColor: "transparent"
                    strokeColor: Qt.rgba(Theme.cyan.r, Theme.cyan.g, Theme.cyan.b, 0.18)
                    strokeWidth: 4.5
                    PathAngleArc { centerX: 23; centerY: 23; radiusX: 20.75; radiusY: 20.75; startAngle: 0; sweepAngle: 360 }
                }
                ShapePath {
                    fillColor: "transparent"
                    strokeColor: Theme.cyan
                    strokeWidth: 4.5
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 23; centerY: 23; radiusX: 20.75; radiusY: 20.75
                        startAngle: -90; sweepAngle: 360 * root.fill
                    }
                }
            }
            Text {
                anchors.centerIn: parent
                text: root.level
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Black
                color: Theme.ink(Theme.cyan)
            }
        }
        ColumnLayout {
            spacing: 2
            Text {
                objectName: "xpLevel"
                text: "LVL " + root.level
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.Black
                color: Theme.ink(Theme.cyan)
            }
            Text {
                objectName: "xpAmount"
                text: root.xpText
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Theme.secondary
            }
        }
        Item { Layout.fillWidth: true }
    }

    ColumnLayout {
        id: fullColumn
        visible: !root.compact
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                objectName: "xpLevelFull"
                Layout.alignment: Qt.AlignBaseline
                text: "LVL " + root.level
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Black
                color: Theme.ink(Theme.cyan)
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "xpAmountFull"
                Layout.alignment: Qt.AlignBaseline
                text: root.xpText
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Theme.secondary
            }
        }
        SegmentedMeter {
            objectName: "xpMeter"
            Layout.fillWidth: true
            Layout.preferredHeight: 8
            fraction: root.fill
            tint: Theme.cyan
        }
    }
}
