pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Alerts

// The Optimize section: the advice engine's list in its four groups, a scan button, and what the cards'
// buttons do. A move to the Trash is confirmed first; its outcome shows in the header's message.
Item {
    id: root
    property AdvisorEngine engine
    property Navigation appState
    property ProcessManager processManager
    // Whether the section is shown: each time it comes on screen with no advice, a scan starts.
    property bool onScreen: true
    readonly property AdvisorViewModel model: vm

    AdvisorViewModel {
        id: vm
        engine: root.engine
        appState: root.appState
        processManager: root.processManager
    }

    onOnScreenChanged: if (root.onScreen) vm.appeared()
    Component.onCompleted: if (root.onScreen) vm.appeared()

    component Chip: Rectangle {
        id: chip
        property string symbol
        property string text
        implicitWidth: chipRow.implicitWidth + 16
        implicitHeight: chipRow.implicitHeight + 8
        radius: height / 2
        color: Theme.alpha(Theme.quaternary, 0.25)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                symbol: chip.symbol
                size: Theme.captionSize
                color: Theme.secondary
            }
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font.pixelSize: Theme.captionSize
                font.family: Theme.fontFamily
                color: Theme.primary
            }
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            width: scroller.availableWidth - 40
            x: 20
            spacing: 18

            Item { implicitHeight: 2 }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Button {
                        objectName: "scanButton"
                        text: vm.scanButtonText
                        enabled: !vm.isScanning
                        onClicked: vm.scan()
                    }
                    ScanSweep {
                        visible: vm.isScanning
                        sweeping: vm.isScanning
                        Layout.preferredWidth: 120
                        tint: Theme.pink
                        barHeight: 6
                    }
                    PlainLabel {
                        visible: vm.isScanning
                        text: "Looking for safe wins…"
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondary
                    }
                    Item { Layout.fillWidth: true }
                    PlainLabel {
                        objectName: "message"
                        visible: vm.message !== ""
                        Layout.maximumWidth: 360
                        text: vm.message
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondary
                    }
                }
                RowLayout {
                    visible: vm.showsSummary
                    spacing: 10
                    Chip {
                        objectName: "reclaimableChip"
                        symbol: "internaldrive"
                        text: vm.reclaimableText
                    }
                    Chip {
                        objectName: "scannedChip"
                        visible: vm.scannedText !== ""
                        symbol: "clock"
                        text: vm.scannedText
                    }
                }
            }

            ArcadeEmptyState {
                objectName: "emptyState"
                visible: vm.showsEmptyState
                Layout.fillWidth: true
                Layout.topMargin: 40
                headline: "Nothing to fix"
                message: "Storage, memory and longevity all look healthy. Scan again any time."
                symbol: "checkmark.seal"
                tint: Theme.green
            }

            LayoutRepeater {
                model: KeyedListModel { values: vm.showsEmptyState ? [] : vm.groups; key: "category" }
                delegate: ColumnLayout {
                    id: group
                    required property var modelData
                    objectName: "group-" + group.modelData.category
                    Layout.fillWidth: true
                    spacing: 10
                    ColumnLayout {
                        spacing: 2
                        RowLayout {
                            spacing: 6
                            SymbolImage {
                                symbol: group.modelData.symbol
                                size: Theme.headlineSize
                                color: Theme.primary
                            }
                            PlainLabel {
                                text: group.modelData.heading
                                font.pixelSize: Theme.headlineSize
                                font.weight: Font.DemiBold
                                color: Theme.primary
                            }
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: group.modelData.subtitle
                            wrapMode: Text.WordWrap
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondary
                        }
                    }
                    LayoutRepeater {
                        model: KeyedListModel { values: group.modelData.cards; key: "id" }
                        delegate: AdviceCardView {
                            required property var modelData
                            advice: modelData
                            Layout.fillWidth: true
                            onPerformed: (adviceId, rowId, label) => vm.perform(adviceId, rowId, label)
                        }
                    }
                }
            }

            Item { implicitHeight: 2 }
        }
    }

    Connections {
        target: vm
        function onConfirmingTrashChanged() {
            if (vm.confirmingTrash)
                confirm.open()
            else
                confirm.close()
        }
    }

    ReportsActionResult {
        anchors.fill: parent
        reported: vm.lastResult
    }

    Dialog {
        id: confirm
        objectName: "confirm"
        anchors.centerIn: parent
        width: Math.max(320, Math.min(root.width - 80, 480))
        modal: true
        title: vm.confirmTitle
        // Opened and closed by the model's state, so a dialog closed with Escape opens again next time.
        onClosed: if (vm.confirmingTrash) vm.cancelTrash()
        contentItem: PlainLabel {
            width: confirm.availableWidth
            text: "Everything goes to the Trash, not straight to deletion — you can restore any of it from there."
            wrapMode: Text.WordWrap
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "confirmMove"
                Layout.bottomMargin: 12
                text: "Move to Trash"
                palette.button: Theme.red
                palette.buttonText: "white"
                onClicked: vm.moveToTrash()
            }
            Button {
                objectName: "confirmCancel"
                Layout.rightMargin: 12
                Layout.bottomMargin: 12
                text: "Cancel"
                onClicked: vm.cancelTrash()
            }
        }
    }
}
