pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Cleanup

// The units and autostart entries that start themselves, searchable, the user's own switchable.
ColumnLayout {
    id: root
    property LaunchItemsManager launchItems
    property alias query: startup.query
    readonly property StartupModel model: startup
    property var selection: []
    spacing: 0

    StartupModel { id: startup; launchItems: root.launchItems }

    Component.onCompleted: startup.refresh()

    FlowRow {
        id: header
        spacing: 8
        lineSpacing: 8
        Layout.fillWidth: true
        Layout.margins: 12

        Row {
            objectName: "scopePicker"
            width: 150
            Repeater {
                model: [{ value: "yours", title: "Yours" }, { value: "all", title: "All" }]
                delegate: Button {
                    id: segment
                    required property var modelData
                    width: 75
                    text: segment.modelData.title
                    checkable: true
                    checked: startup.scopeRaw === segment.modelData.value
                    onClicked: startup.scopeRaw = segment.modelData.value
                    PlainToolTip {
                        visible: segment.hovered
                        text: "Yours shows what you or an installer added; All includes the system's own services"
                        delay: 500
                    }
                }
            }
        }

        Rectangle {
            implicitWidth: searchRow.implicitWidth + 14
            implicitHeight: searchRow.implicitHeight + 8
            radius: 8
            // A light well in either theme, under the theme's own ink.
            color: Theme.alpha(Theme.primary, 0.06)
            border.width: 1
            border.color: Theme.alpha(Theme.primary, 0.12)
            Row {
                id: searchRow
                anchors.centerIn: parent
                spacing: 4
                SymbolImage { symbol: "magnifyingglass"; color: Theme.secondary; anchors.verticalCenter: parent.verticalCenter }
                TextField {
                    id: search
                    objectName: "startupSearch"
                    width: Math.max(140, implicitWidth)
                    placeholderText: "Search startup items"
                    text: startup.query
                    onTextEdited: startup.query = search.text
                    Keys.onEscapePressed: startup.query = ""
                    color: Theme.primary
                    placeholderTextColor: Theme.secondary
                    background: null
                }
                ToolButton {
                    objectName: "clearSearch"
                    visible: startup.query !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    padding: 2
                    background: null
                    contentItem: SymbolImage { symbol: "xmark.circle.fill"; color: Theme.secondary; size: Theme.bodySize }
                    Accessible.name: "Clear search"
                    onClicked: startup.query = ""
                }
            }
        }

        Button {
            objectName: "startupRefresh"
            text: "Refresh"
            enabled: !(root.launchItems && root.launchItems.isLoading)
            onClicked: startup.refresh()
        }
        BusyIndicator {
            visible: root.launchItems !== null && root.launchItems.isLoading
            running: visible
            implicitWidth: 18
            implicitHeight: 18
        }
        PlainLabel {
            objectName: "startupSummary"
            text: startup.summary
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
        PlainLabel {
            objectName: "startupError"
            visible: root.launchItems !== null && root.launchItems.lastError !== ""
            text: root.launchItems ? root.launchItems.lastError : ""
            font.pixelSize: Theme.captionSize
            color: Theme.ink(Theme.red)
        }
    }
    Rectangle { implicitHeight: 1; color: Theme.quaternary; Layout.fillWidth: true }

    RowLayout {
        visible: startup.count > 0
        spacing: 10
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        LayoutRepeater {
            model: [{ title: "Name", width: 220 }, { title: "Added by", width: 110 }, { title: "Program", width: -1 },
                    { title: "Loaded", width: 70 }, { title: "Action", width: 84 }]
            delegate: PlainLabel {
                id: heading
                required property var modelData
                text: heading.modelData.title
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
                Layout.preferredWidth: heading.modelData.width > 0 ? heading.modelData.width : -1
                Layout.fillWidth: heading.modelData.width < 0
            }
        }
    }

    ListView {
        id: table
        objectName: "startupTable"
        visible: startup.count > 0
        clip: true
        model: startup
        Layout.fillWidth: true
        Layout.fillHeight: true
        delegate: Rectangle {
            id: row
            required property int index
            required property string itemId
            required property string name
            required property string label
            required property string addedBy
            required property string addedByTip
            required property string program
            required property string programTip
            required property bool loaded
            required property string loadedText
            required property string loadedTip
            required property bool switchable
            required property bool writable
            required property string action
            required property string actionTip
            width: ListView.view.width
            implicitHeight: 40
            color: root.selection.indexOf(row.itemId) >= 0 ? Qt.alpha(Theme.blue, 0.2) : "transparent"

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: (mouse) => {
                    if (mouse.modifiers & Qt.ControlModifier) {
                        const s = root.selection.slice()
                        const at = s.indexOf(row.itemId)
                        if (at >= 0) s.splice(at, 1); else s.push(row.itemId)
                        root.selection = s
                    } else if (mouse.button === Qt.LeftButton || root.selection.indexOf(row.itemId) < 0) {
                        root.selection = [row.itemId]
                    }
                    if (mouse.button === Qt.RightButton) {
                        const target = startup.menuTargetFor(root.selection)
                        if (target >= 0) { menu.target = target; menu.popup() }
                    }
                }
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 10
                Column {
                    spacing: 1
                    Layout.preferredWidth: 220
                    Layout.minimumWidth: 160
                    PlainLabel { text: row.name; width: parent.width; elide: Text.ElideRight; maximumLineCount: 1 }
                    PlainLabel {
                        text: row.label; width: parent.width; elide: Text.ElideMiddle; maximumLineCount: 1
                        font.pixelSize: Theme.captionSize - 1; color: Theme.secondary
                    }
                }
                PlainLabel {
                    id: addedByCell
                    text: row.addedBy
                    Layout.preferredWidth: 110
                    HoverHandler { id: addedByHover }
                    PlainToolTip { visible: addedByHover.hovered; text: row.addedByTip; delay: 500 }
                }
                PlainLabel {
                    text: row.program
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    Layout.fillWidth: true
                    HoverHandler { id: programHover }
                    PlainToolTip { visible: programHover.hovered && row.programTip !== ""; text: row.programTip; delay: 500 }
                }
                PlainLabel {
                    text: row.loadedText
                    color: row.loaded ? Theme.ink(Theme.green) : Theme.secondary
                    Layout.preferredWidth: 70
                    HoverHandler { id: loadedHover }
                    PlainToolTip { visible: loadedHover.hovered; text: row.loadedTip; delay: 500 }
                }
                Item {
                    Layout.preferredWidth: 84
                    implicitHeight: switchButton.implicitHeight
                    Button {
                        id: switchButton
                        objectName: "switchButton"
                        // The cell's width, not the style's 100-point minimum: it stays inside its column.
                        width: parent.width
                        leftPadding: 6
                        rightPadding: 6
                        visible: row.switchable
                        text: row.action
                        enabled: row.writable
                        onClicked: startup.toggle(row.index)
                    }
                    PlainLabel {
                        id: dash
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !row.switchable
                        text: row.action
                        color: Theme.secondary
                        HoverHandler { id: actionHover }
                        PlainToolTip { visible: actionHover.hovered; text: row.actionTip; delay: 500 }
                    }
                }
            }
        }
    }

    Menu {
        id: menu
        property int target: -1
        MenuItem { text: "Show in File Manager"; onTriggered: startup.revealAt(menu.target) }
        MenuItem { text: "Copy Label"; onTriggered: startup.copyLabelAt(menu.target) }
    }

    CardBackground {
        visible: startup.count === 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.margins: 12
        ArcadeEmptyState {
            objectName: "startupEmpty"
            anchors.fill: parent
            headline: startup.emptyHeadline
            message: startup.emptyMessage
            symbol: startup.emptySymbol
            tint: Theme.orange
        }
    }
}
