pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.BenchmarkViews
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// The transport row: Run or Arm, Cancel during the fuse, Stop during the run; the fuse toggle and its
// lengths while idle; and the readout (the cost, the countdown, or the elapsed time over the stage line).
// Where the row is narrower than its controls and readout at rest, the readout goes on a line of its own
// below, in every state.
GridLayout {
    id: root
    required property FloatingBenchmarkController page
    readonly property real available: root.parent ? root.parent.width : root.width
    // The row at rest is its widest (Arm with the fuse toggle and lengths, and the cost line); measured
    // from the texts and chips themselves rather than from the row's own layouts, whose sizes settle only
    // while the page is laid out, so arming and cancelling never re-decide the rows mid-layout.
    readonly property real restControlsWidth: Math.ceil(armMetrics.advanceWidth) + 12 + 5 + main.leftPadding
                                              + main.rightPadding + 8 + toggle.implicitWidth
                                              + (root.page.fuseEnabled ? 8 + chips.implicitWidth : 0) + 8 + 6
    readonly property real readoutWidth: Math.ceil(Math.max(costMetrics.advanceWidth, routingMetrics.advanceWidth))
    readonly property bool stacked: root.available < root.restControlsWidth + root.readoutWidth + 6 + 8

    TextMetrics {
        id: armMetrics
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
        text: root.page.armTitle
    }
    TextMetrics {
        id: costMetrics
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.Medium
        text: root.page.costLabel
    }
    TextMetrics {
        id: routingMetrics
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.Medium
        text: root.page.routingLine
    }

    columns: root.stacked ? 1 : 2
    columnSpacing: 8
    rowSpacing: 4

    RowLayout {
        id: controls
        spacing: 8
        Layout.fillWidth: true

        Button {
            id: main
            objectName: "mainButton"
            readonly property string mode: root.page.mainAction
            readonly property color tint: main.mode === "arm" ? (root.page.fuseEnabled ? Theme.orange : Theme.accent)
                                                              : main.mode === "cancel" ? Theme.orange : Qt.rgba(1, 1, 1, 0.9)
            readonly property bool prominent: main.mode === "arm"
            // White does not read on the fuse's orange; near-black does.
            readonly property color ink: main.tint === Theme.orange ? Qt.rgba(0.11, 0.11, 0.118, 1) : "white"
            text: main.mode === "stop" ? "Stop" : main.mode === "cancel" ? "Cancel" : root.page.armTitle
            implicitHeight: 28
            leftPadding: 10
            rightPadding: 10
            Accessible.name: main.text
            contentItem: RowLayout {
                spacing: 5
                SymbolImage {
                    symbol: main.mode === "stop" ? "stop.fill" : main.mode === "cancel" ? "flame.fill" : "bolt.fill"
                    size: 12
                    color: main.prominent ? main.ink : main.tint
                }
                PlainLabel {
                    text: main.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: main.prominent ? main.ink : main.tint
                }
            }
            background: Rectangle {
                radius: 6
                color: main.prominent ? Theme.alpha(main.tint, main.down ? 0.75 : 1)
                                      : Qt.rgba(1, 1, 1, main.down ? 0.22 : 0.12)
                border.width: main.prominent ? 0 : 1
                border.color: Qt.rgba(1, 1, 1, 0.14)
            }
            onClicked: {
                if (main.mode === "stop") root.page.stop()
                else if (main.mode === "cancel") root.page.disarm()
                else root.page.arm()
            }
        }

        BenchFuseToggle {
            id: toggle
            visible: !root.page.isRunning && !root.page.isFusing
            on: root.page.fuseEnabled
            tip: root.page.fuseTooltip
            onFlipped: root.page.fuseEnabled = !root.page.fuseEnabled
        }
        BenchFuseChips {
            id: chips
            objectName: "fuseChips"
            visible: !root.page.isRunning && !root.page.isFusing && root.page.fuseEnabled
            lengths: root.page.lengths
            onPicked: (seconds) => root.page.fuseSeconds = seconds
        }

        Item { Layout.fillWidth: true; Layout.minimumWidth: 6 }
    }

    ColumnLayout {
        id: readoutColumn
        objectName: "readout"
        spacing: 1
        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: root.page.readout === "countdown" ? countdown.text + " " + routing.text
                         : root.page.readout === "elapsed" ? elapsed.text + " " + stage.text : cost.text

        PlainLabel {
            id: countdown
            objectName: "countdownFigure"
            visible: root.page.readout === "countdown"
            text: root.page.countdownText
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.Black
            color: Theme.orange
            Layout.alignment: Qt.AlignRight
        }
        PlainLabel {
            id: routing
            objectName: "routingLine"
            visible: root.page.readout === "countdown"
            text: root.page.routingLine
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.66)
            Layout.alignment: Qt.AlignRight
        }
        // The elapsed time, counted from the run's start or, for a run found going, from when it was first shown.
        PlainLabel {
            id: elapsed
            objectName: "elapsedTime"
            property date shownAt: new Date()
            property date now: new Date()
            visible: root.page.readout === "elapsed"
            text: root.page.elapsedAt(elapsed.now, elapsed.shownAt)
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.96)
            Layout.alignment: Qt.AlignRight
            onVisibleChanged: if (elapsed.visible) { elapsed.shownAt = new Date(); elapsed.now = elapsed.shownAt }
            Timer {
                interval: 250
                repeat: true
                running: elapsed.visible
                onTriggered: elapsed.now = new Date()
            }
        }
        PlainLabel {
            id: stage
            objectName: "stageLine"
            visible: root.page.readout === "elapsed"
            text: root.page.stageLine
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.66)
            maximumLineCount: 1
            elide: Text.ElideMiddle
            Layout.alignment: Qt.AlignRight
        }
        PlainLabel {
            id: cost
            objectName: "costLabel"
            visible: root.page.readout === "cost"
            text: root.page.costLabel
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.66)
            maximumLineCount: 1
            Layout.alignment: Qt.AlignRight
        }
    }
}
