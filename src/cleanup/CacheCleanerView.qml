pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Storage
import Kestrova.Cleanup

// The cache folders the manager found, narrowed by age, size and a risk ceiling; the user's own selection
// goes to the Trash after a confirmation worded by what is at stake. Protected items are never handed over.
Item {
    id: root
    property CacheManager cache
    // Whether the section is shown: each time it comes on screen a scan starts.
    property bool onScreen: true
    readonly property CacheCleanerModel model: cleaner

    CacheCleanerModel { id: cleaner; cache: root.cache }

    onOnScreenChanged: if (root.onScreen) cleaner.rescan()
    Component.onCompleted: if (root.onScreen) cleaner.rescan()

    component LabeledFilterField: RowLayout {
        id: field
        property string name
        property string unit
        property real value
        signal edited(real value)
        spacing: 6
        Accessible.role: Accessible.EditableText
        Accessible.name: field.name + " in " + field.unit
        PlainLabel { text: field.name; color: Theme.secondary }
        TextField {
            id: input
            Layout.preferredWidth: 56
            implicitHeight: 28
            // Whole numbers without decimals, anything else with two.
            text: Number(field.value).toLocaleString(Qt.locale(), "f", field.value % 1 === 0 ? 0 : 2)
            validator: DoubleValidator { bottom: 0; locale: Qt.locale().name }
            onEditingFinished: {
                const v = Number.fromLocaleString(Qt.locale(), input.text)
                field.edited(isNaN(v) ? 0 : v)
            }
        }
        PlainLabel { text: field.unit; color: Theme.secondary }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        FlowRow {
            objectName: "controlBar"
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 12
            lineSpacing: 8

            LabeledFilterField {
                objectName: "minAge"
                name: "Min age"
                unit: "days"
                value: cleaner.minAgeDays
                onEdited: (v) => cleaner.minAgeDays = v
            }
            LabeledFilterField {
                objectName: "minSize"
                name: "Min size"
                unit: "MB"
                value: cleaner.minSizeMB
                onEdited: (v) => cleaner.minSizeMB = v
            }
            RowLayout {
                spacing: 6
                PlainLabel { text: "Show"; color: Theme.secondary }
                ComboBox {
                    id: ceilingPicker
                    objectName: "ceiling"
                    Layout.preferredWidth: 190
                    model: cleaner.ceilingOptions
                    currentIndex: cleaner.ceiling
                    onActivated: (index) => cleaner.ceiling = index
                    HoverHandler { id: ceilingHover }
                    PlainToolTip {
                        visible: ceilingHover.hovered
                        delay: 500
                        text: "Raise this only if you know what a cache holds. Items that hold state can sign you out or lose offline data."
                    }
                }
            }
            Button {
                objectName: "rescan"
                text: "Rescan"
                enabled: !cleaner.isScanning
                onClicked: cleaner.rescan()
            }
            Button {
                id: selectRebuilds
                objectName: "selectRebuilds"
                text: "Select what rebuilds"
                onClicked: cleaner.selectRebuilds()
                PlainToolTip {
                    visible: selectRebuilds.hovered
                    delay: 500
                    text: "Selects only items that rebuild automatically with nothing lost"
                }
            }
            Button {
                id: inspectButton
                objectName: "inspect"
                text: "Inspect"
                enabled: cleaner.canInspect
                onClicked: cleaner.inspectSelection()
                PlainToolTip {
                    visible: inspectButton.hovered
                    delay: 500
                    text: "See exactly what is inside this cache item before deleting it"
                }
            }
            Button {
                id: trashButton
                objectName: "moveToTrash"
                text: "Move to Trash"
                enabled: cleaner.canTrash
                readonly property color tint: cleaner.warnsState ? Theme.orange : Theme.red
                palette.button: trashButton.enabled ? trashButton.tint : Theme.alpha(trashButton.tint, 0.35)
                palette.buttonText: "white"
                onClicked: confirm.open()
                PlainToolTip {
                    visible: trashButton.hovered
                    delay: 500
                    text: "Moves selected caches to the Trash so they can be recovered"
                }
            }
            ScanIndicator {
                objectName: "scanIndicator"
                visible: cleaner.isScanning
                width: 190
                progress: cleaner.scanProgress
                tint: Theme.cyan
                label: "Scanning caches"
                barHeight: 6
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 8
            spacing: 6
            FlowRow {
                Layout.fillWidth: true
                spacing: 12
                lineSpacing: 4
                PlainLabel {
                    objectName: "summaryLine"
                    text: cleaner.summaryLine
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                }
                PlainLabel {
                    objectName: "selectionLine"
                    visible: cleaner.selectionLine !== ""
                    text: cleaner.selectionLine
                    font.pixelSize: Theme.calloutSize
                    color: Theme.primary
                }
                ReclaimRankLegend {}
            }
            RowLayout {
                visible: cleaner.stateLine !== ""
                spacing: 6
                SymbolImage { symbol: "exclamationmark.triangle.fill"; color: Theme.orange }
                PlainLabel {
                    objectName: "stateLine"
                    text: cleaner.stateLine
                    font.pixelSize: Theme.calloutSize
                    color: Theme.ink(Theme.orange)
                }
            }
            RowLayout {
                visible: cleaner.protectedLine !== ""
                spacing: 6
                SymbolImage { symbol: "lock.shield.fill"; color: Theme.red }
                PlainLabel {
                    objectName: "protectedLine"
                    text: cleaner.protectedLine
                    font.pixelSize: Theme.calloutSize
                    color: Theme.ink(Theme.red)
                }
            }
        }
        PlainLabel {
            objectName: "lastError"
            visible: cleaner.lastError !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 6
            text: cleaner.lastError
            wrapMode: Text.WordWrap
            maximumLineCount: 4
            elide: Text.ElideRight
            color: Theme.red
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 8
            LayoutRepeater {
                model: [["Rank", 116], ["Name", -1], ["Location", 0], ["Size", 84], ["Modified", 96], ["Age", 84]]
                PlainLabel {
                    id: heading
                    required property var modelData
                    text: heading.modelData[0]
                    // 0 stands for the location column's width, which follows the window.
                    Layout.preferredWidth: heading.modelData[1] > 0 ? heading.modelData[1]
                                                                    : heading.modelData[1] === 0 ? table.locationWidth : -1
                    Layout.fillWidth: heading.modelData[1] < 0
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    color: Theme.secondary
                }
            }
        }
        ListView {
            id: table
            objectName: "table"
            // The location column narrows on a small window so the name keeps room of its own.
            readonly property int locationWidth: table.width < 820 ? 110 : 200
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: cleaner.rows
            delegate: Rectangle {
                id: row
                required property int index
                required property string itemId
                required property string name
                required property int rank
                required property string reason
                required property bool isDirectory
                required property string owner
                required property string sizeText
                required property string modifiedText
                required property string ageText
                required property bool selected
                width: ListView.view.width
                height: 28
                color: row.selected ? Theme.alpha(Theme.accent, 0.22)
                                    : (row.index % 2 === 1 ? Theme.alpha(Theme.primary, 0.03) : "transparent")
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 8
                    Item {
                        Layout.preferredWidth: 116
                        implicitHeight: badge.implicitHeight
                        ReclaimRankBadge { id: badge; rank: row.rank; reason: row.reason }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        SymbolImage {
                            symbol: row.isDirectory ? "folder.fill" : "doc"
                            color: row.isDirectory ? Theme.blue : Theme.secondary
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: row.name
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            HoverHandler { id: nameHover }
                            PlainToolTip { visible: nameHover.hovered; delay: 500; text: row.reason }
                        }
                    }
                    PlainLabel {
                        Layout.preferredWidth: table.locationWidth
                        text: row.owner
                        elide: Text.ElideLeft
                        maximumLineCount: 1
                        color: Theme.secondary
                    }
                    PlainLabel { Layout.preferredWidth: 84; text: row.sizeText }
                    PlainLabel { Layout.preferredWidth: 96; text: row.modifiedText }
                    PlainLabel { Layout.preferredWidth: 84; text: row.ageText }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: (mouse) => {
                        if (mouse.button === Qt.RightButton) {
                            rowMenu.ids = cleaner.gestureIds(row.itemId)
                            rowMenu.target = cleaner.targetFor(rowMenu.ids)
                            if (rowMenu.target !== "") rowMenu.popup()
                        } else if (mouse.modifiers & Qt.ControlModifier) {
                            cleaner.toggle(row.itemId)
                        } else {
                            cleaner.setSelection([row.itemId])
                        }
                    }
                    onDoubleClicked: cleaner.activate(cleaner.gestureIds(row.itemId))
                }
            }
            Menu {
                id: rowMenu
                objectName: "rowMenu"
                property var ids: []
                property string target: ""
                MenuItem { text: "Inspect Contents…"; onTriggered: cleaner.inspect(rowMenu.target) }
                MenuItem { text: "Show in File Manager"; onTriggered: cleaner.reveal(rowMenu.target) }
                MenuSeparator {}
                MenuItem {
                    text: "Move to Trash"
                    enabled: !cleaner.isProtected(rowMenu.target)
                    onTriggered: {
                        cleaner.selectForTrash(rowMenu.ids)
                        confirm.open()
                    }
                }
            }
        }
    }

    ReportsActionResult {
        anchors.fill: parent
        reported: cleaner.lastResult
    }

    Dialog {
        id: confirm
        objectName: "confirm"
        anchors.centerIn: parent
        width: Math.max(320, Math.min(root.width - 80, 480))
        modal: true
        title: cleaner.confirmTitle
        contentItem: PlainLabel {
            objectName: "confirmMessage"
            width: confirm.availableWidth
            text: cleaner.confirmMessage
            wrapMode: Text.WordWrap
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "confirmAction"
                Layout.bottomMargin: 12
                text: cleaner.confirmAction
                palette.button: trashButton.tint
                palette.buttonText: "white"
                onClicked: {
                    confirm.close()
                    cleaner.confirmTrash()
                }
            }
            Button {
                objectName: "confirmCancel"
                Layout.rightMargin: 12
                Layout.bottomMargin: 12
                text: "Cancel"
                onClicked: confirm.close()
            }
        }
    }

    Connections {
        target: cleaner
        function onInspectingChanged() {
            if (cleaner.inspecting)
                inspectorSheet.open()
            else
                inspectorSheet.close()
        }
    }

    Popup {
        id: inspectorSheet
        objectName: "inspectorSheet"
        anchors.centerIn: parent
        width: Math.max(620, Math.min(760, root.width - 40))
        height: Math.max(400, Math.min(520, root.height - 40))
        modal: true
        padding: 0
        // Opened and closed by the model's state, so a sheet closed with Escape opens again next time.
        onClosed: cleaner.closeInspector()
        contentItem: CacheInspectorView {
            cleaner: cleaner
            onDismissed: inspectorSheet.close()
        }
    }
}
