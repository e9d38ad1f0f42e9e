pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// The floating monitor's compact metric tile: a gauge (or a bare symbol), the title in capitals with an
// optional badge, the live value and, for tiles without a gauge, a sparkline. Read as one element.
Item {
    id: root
    required property var tile
    readonly property color tint: Theme.tint(root.tile.tint)
    readonly property bool hasSparkline: !root.tile.hasGauge && root.tile.history.length >= 2

    implicitHeight: line.implicitHeight + 12
    implicitWidth: line.implicitWidth + 16

    Accessible.role: Accessible.StaticText
    Accessible.name: root.tile.title
    Accessible.description: root.tile.spokenValue

    ArcadeShape {
        anchors.fill: parent
        cut: 5
        fillColor: Theme.alpha(SurfacePalette.well, 0.92)
    }
    HUDBrackets {
        anchors.fill: parent
        arm: 6
        inset: 0
        strokeColor: Theme.alpha("white", 0.16)
        strokeWidth: 1
    }

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 8

        TacticalGauge {
            visible: root.tile.hasGauge
            fraction: root.tile.fraction
            tint: root.tint
            redline: root.tile.redline
            diameter: 44
            ring: 4
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            SymbolImage {
                anchors.centerIn: parent
                width: 11
                height: 11
                symbol: root.tile.icon
                size: 11
                color: root.tint
            }
        }
        Item {
            visible: !root.tile.hasGauge
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            SymbolImage {
                anchors.centerIn: parent
                width: 12
                height: 12
                symbol: root.tile.icon
                size: 12
                color: root.tint
            }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            RowLayout {
                spacing: 4
                Layout.fillWidth: true
                PlainLabel {
                    text: root.tile.title.toUpperCase()
                    font.pixelSize: 9
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.3
                    color: SurfacePalette.muted
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.minimumWidth: 0
                    Layout.preferredWidth: implicitWidth
                }
                Item {
                    visible: root.tile.badge.length > 0
                    implicitWidth: badgeText.implicitWidth + 6
                    implicitHeight: badgeText.implicitHeight
                    ArcadeShape {
                        anchors.fill: parent
                        cut: 3
                        fillColor: Theme.alpha(root.tint, 0.2)
                    }
                    PlainLabel {
                        id: badgeText
                        anchors.centerIn: parent
                        text: root.tile.badge
                        font.pixelSize: 9
                        font.weight: Font.Bold
                        color: root.tint
                    }
                }
                Item { Layout.fillWidth: true }
            }
            LiveValue {
                darkGround: true
                text: root.tile.value
                pixelSize: Theme.calloutSize
                tint: root.tint
                weight: Font.DemiBold
                minimumScale: 0.7
                Layout.fillWidth: true
            }
            Sparkline {
                visible: root.hasSparkline
                values: root.hasSparkline ? root.tile.history : []
                tint: root.tint
                filled: true
                maxValue: root.tile.historyCeiling
                Layout.fillWidth: true
                Layout.preferredHeight: 14
            }
        }
    }
}
