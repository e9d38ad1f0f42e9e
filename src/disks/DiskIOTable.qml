pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Disks

// The Disk I/O section's five-column table in the monitor's order, with multiple selection: a click
// selects a row, with Ctrl it adds or removes one, with Shift a range; Up and Down (with Shift, a range)
// do the same from the keyboard.
Item {
    id: root
    required property DiskIOPageModel page
    // The four number columns at their ideal widths while the process column keeps its 220; on a
    // narrower table they give way together down to their minimums, and the process column takes the rest.
    readonly property var numberIdeal: [96, 96, 100, 108]
    readonly property var numberMinimum: [80, 80, 84, 90]
    readonly property real columnsWidth: width - 32 - 4 * 8
    readonly property real numberGive: {
        const ideal = numberIdeal.reduce((a, b) => a + b, 0)
        const least = numberMinimum.reduce((a, b) => a + b, 0)
        return Math.max(0, Math.min(1, (columnsWidth - 220 - least) / (ideal - least)))
    }
    readonly property var numberWidths: numberIdeal.map((ideal, i) =>
        Math.floor(numberMinimum[i] + (ideal - numberMinimum[i]) * numberGive))
    readonly property real processWidth: Math.max(220, columnsWidth - numberWidths.reduce((a, b) => a + b, 0))

    // A number cell: fixed-width digits, right-aligned in its column.
    component NumberCell: PlainLabel {
        height: 24
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignRight
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        color: Theme.primary
        elide: Text.ElideLeft
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            id: header
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8
            Repeater {
                model: ["Process", "Read", "Write", "Total Read", "Total Written"]
                delegate: PlainLabel {
                    id: title
                    required property string modelData
                    required property int index
                    width: title.index === 0 ? root.processWidth : root.numberWidths[title.index - 1]
                    horizontalAlignment: title.index === 0 ? Text.AlignLeft : Text.AlignRight
                    text: title.modelData
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    color: Theme.secondary
                    elide: Text.ElideRight
                    bottomPadding: 4
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.quaternary }

        ListView {
            id: list
            objectName: "diskTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.page.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            activeFocusOnTab: true
            keyNavigationEnabled: false // the page model keeps the selection
            function stepBy(delta, modifiers) {
                const at = root.page.step(delta, modifiers)
                if (at >= 0) list.positionViewAtIndex(at, ListView.Contain)
            }
            Keys.onUpPressed: (event) => list.stepBy(-1, event.modifiers)
            Keys.onDownPressed: (event) => list.stepBy(1, event.modifiers)
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                width: list.width
                implicitHeight: 24
                color: row.modelData.selected ? Theme.alpha(Theme.accent, 0.25)
                                              : (row.index % 2 ? Theme.alpha(Theme.secondary, 0.06) : "transparent")

                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 8
                    RowLayout {
                        width: root.processWidth
                        height: parent.height
                        spacing: 6
                        AppIconView { url: row.modelData.bundleURL; size: 16 }
                        PlainLabel {
                            objectName: "processName"
                            Layout.maximumWidth: root.processWidth - 16 - 12 - pidLabel.implicitWidth
                            text: row.modelData.name
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.bodySize
                            color: Theme.primary
                        }
                        PlainLabel {
                            id: pidLabel
                            text: row.modelData.pidText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondary
                        }
                        Item { Layout.fillWidth: true }
                    }
                    NumberCell { width: root.numberWidths[0]; text: row.modelData.readText }
                    NumberCell { width: root.numberWidths[1]; text: row.modelData.writeText }
                    NumberCell { width: root.numberWidths[2]; text: row.modelData.totalReadText }
                    NumberCell { width: root.numberWidths[3]; text: row.modelData.totalWrittenText }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: mouse => {
                        list.forceActiveFocus(Qt.MouseFocusReason)
                        root.page.click(row.modelData.pid, mouse.modifiers)
                    }
                }
            }
        }
    }
}
