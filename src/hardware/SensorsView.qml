pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Hardware

// The Sensors section: a grid of fan dials, the striped temperature rows with their peak, the empty
// state when no temperature could be read, and the monitor's failure message. It has no actions.
ScrollView {
    id: root
    property alias monitor: page.monitor
    readonly property int density: DensityScope.density

    implicitWidth: 900
    implicitHeight: 700
    contentWidth: availableWidth
    clip: true

    SensorsPageModel { id: page }

    ColumnLayout {
        width: root.availableWidth - 32
        x: 16
        y: 16
        spacing: 12 + 4 * root.density

        ColumnLayout {
            objectName: "fansGroup"
            visible: page.showsFans
            Layout.fillWidth: true
            spacing: 8
            ArcadeLabel { text: "Fans"; size: 10 }
            GridLayout {
                id: fanGrid
                Layout.fillWidth: true
                // Adaptive columns of at least 208 points, 12 apart, counted on the page's width so the
                // dials' widths never feed back into it.
                readonly property real room: root.availableWidth - 32
                columns: Math.max(1, Math.floor((fanGrid.room + 12) / (208 + 12)))
                columnSpacing: 12
                rowSpacing: 12
                LayoutRepeater {
                    model: KeyedListModel { values: page.fans; key: "key" }
                    delegate: FanDial {
                        required property var modelData
                        fan: modelData
                        Layout.minimumWidth: 208
                        Layout.preferredWidth: (fanGrid.room - (fanGrid.columns - 1) * 12) / fanGrid.columns
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "temperaturesGroup"
            Layout.fillWidth: true
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                ArcadeLabel { text: "Temperatures"; size: 10 }
                Item { Layout.fillWidth: true }
                PlainLabel {
                    objectName: "peakText"
                    visible: page.hasPeak
                    text: page.peakText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.ink(page.peakTint)
                }
            }
            CardBackground {
                objectName: "temperatureCard"
                visible: !page.showsEmptyState
                Layout.fillWidth: true
                Column {
                    width: parent.width
                    Repeater {
                        model: KeyedListModel { values: page.temperatures; key: "key" }
                        delegate: TemperatureRow {
                            required property var modelData
                            row: modelData
                            width: parent ? parent.width : 0
                        }
                    }
                }
            }
            CardBackground {
                objectName: "emptyCard"
                visible: page.showsEmptyState
                Layout.fillWidth: true
                ArcadeEmptyState {
                    objectName: "emptyState"
                    width: parent.width
                    headline: page.emptyHeadline
                    message: page.emptyMessage
                    symbol: page.emptySymbol
                    tint: Theme.orange
                }
            }
        }

        PlainLabel {
            objectName: "lastError"
            visible: page.hasError
            Layout.fillWidth: true
            text: page.lastError
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.ink(Theme.red)
        }

        Item { Layout.fillHeight: true }
    }
}
