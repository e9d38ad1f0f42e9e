pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One stat row of the popover: gauge or symbol, title and live value, detail, sparkline, caption and a
// chevron; the whole row, margins included, is one button.
Item {
    id: root
    required property var row
    property int density: DensityScope.density
    readonly property bool compact: density === UIDensity.Compact
    readonly property color tint: Theme.tint(root.row.tint)
    signal clicked()

    implicitHeight: line.implicitHeight + 2 * (compact ? 5 : 7)
    implicitWidth: line.implicitWidth + 16

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.quaternary
        opacity: hover.hovered ? 0.35 : 0
        Behavior on opacity { SnappySpringAnimation {} }
    }

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: root.compact ? 5 : 7
        anchors.bottomMargin: root.compact ? 5 : 7
        spacing: 10

        SymbolImage {
            visible: !root.row.hasGauge
            symbol: root.row.icon
            size: Theme.bodySize
            color: root.tint
            Layout.preferredWidth: 22
            Layout.preferredHeight: Theme.bodySize
        }
        TacticalGauge {
            visible: root.row.hasGauge
            fraction: root.row.fraction
            tint: root.tint
            redline: 0.85
            diameter: root.compact ? 36 : 42
            ring: 3.5
            Layout.preferredWidth: diameter
            Layout.preferredHeight: diameter
            SymbolImage {
                anchors.centerIn: parent
                symbol: root.row.icon
                size: 11
                color: root.tint
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                PlainLabel {
                    text: root.row.title
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                Item { Layout.fillWidth: true }
                LiveValue {
                    darkGround: true
                    text: root.row.value
                    pixelSize: Theme.calloutSize
                    tint: Theme.primary
                    weight: Font.DemiBold
                }
            }
            PlainLabel {
                Layout.fillWidth: true
                text: root.row.detail
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
            }
            Sparkline {
                visible: !root.row.hasGauge && root.row.history.length >= 2
                Layout.fillWidth: true
                Layout.preferredHeight: 14
                values: root.row.history
                tint: root.tint
                filled: true
            }
            PlainLabel {
                objectName: "caption"
                visible: root.row.hasCaption && !root.compact
                Layout.fillWidth: true
                text: root.row.caption
                elide: Text.ElideMiddle
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.tertiary
            }
        }
        SymbolImage {
            symbol: "chevron.right"
            size: 10
            color: Theme.tertiary
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
        }
    }

    HoverHandler { id: hover }
    TapHandler { onTapped: root.clicked() }
}
