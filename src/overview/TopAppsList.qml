pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview

// The ranking under the overview's tabs: one row per application, in the order given, with a share
// bar and a value; right-click to quit, force quit or show the application's entry.
ScrollView {
    id: root
    property var rows: []
    property color tint: Theme.blue
    property bool canQuit: false
    // How much of the list an outer view scrolls out of sight above and below; rows there are not built.
    property real hiddenAbove: 0
    property real hiddenBelow: 0
    // Asked with the row and the force flag; the owner decides what quitting means.
    signal quitRequested(var row, bool force)
    signal revealRequested(url location)

    // The list's scroll indicator stays shown, so a longer list than fits reads as one.
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    contentWidth: availableWidth
    clip: true

    ListView {
        id: list
        objectName: "rows"
        // No highlight is drawn, yet the view still glides an empty one after the current row when rows
        // move, and each of its steps costs a frame.
        highlightFollowsCurrentItem: false
        model: TopAppsRows { id: appRows; rows: root.rows }
        // Rows that a pass moved, added or dropped are laid out in the pass's own change: left to the
        // window's polish, each row moved then asks for one more frame that shows nothing new.
        Connections {
            target: appRows
            function onRowsChanged() { list.forceLayout() }
        }
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        // Only rows in sight are built: apps that cross the edge of the built range on every pass would
        // otherwise be built and thrown away each time. Rows that leave it wait to be used again.
        cacheBuffer: 0
        reuseItems: true
        displayMarginBeginning: -Math.min(root.hiddenAbove, height)
        displayMarginEnd: -Math.min(root.hiddenBelow, height)
        delegate: Item {
            id: rowItem
            required property int index
            required property string name
            required property url bundleURL
            required property string detail
            required property bool hasDetail
            required property string value
            required property real fraction
            width: list.width
            implicitHeight: content.implicitHeight + 10
            readonly property bool hovered: hover.hovered

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: rowItem.hovered ? Theme.alpha(Theme.primary, 0.06) : "transparent"
            }
            HoverHandler { id: hover }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: {
                    rowMenu.target = appRows.rowAt(rowItem.index)
                    if (rowMenu.entries.length > 0) rowMenu.popup()
                }
            }
            RowLayout {
                id: content
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                anchors.topMargin: 5
                anchors.bottomMargin: 5
                spacing: 9
                AppIconView { url: rowItem.bundleURL; size: 22 }
                ColumnLayout {
                    spacing: 1
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    PlainLabel {
                        text: rowItem.name
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        Layout.fillWidth: true
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.calloutSize
                        color: Theme.primary
                    }
                    PlainLabel {
                        visible: rowItem.hasDetail
                        text: rowItem.detail
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.caption2Size
                        color: Theme.tertiary
                    }
                }
                Item { Layout.minimumWidth: 12; implicitWidth: 12 }
                MeterBar {
                    fraction: rowItem.fraction
                    tint: root.tint
                    Layout.preferredWidth: 96
                    Layout.preferredHeight: 6
                    Layout.alignment: Qt.AlignVCenter
                }
                PlainLabel {
                    text: rowItem.value
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: 58
                    elide: Text.ElideLeft
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    font.weight: Font.DemiBold
                    color: rowItem.hovered ? Theme.primary : Theme.secondary
                }
            }
        }
    }

    // One menu for every row, holding the row it was opened on: a pass that moves that row, or drops it
    // from the list, leaves the open menu and its target as they were.
    Menu {
        id: rowMenu
        objectName: "rowMenu"
        property var target: null
        readonly property var entries: target ? TopAppsMenu.menuEntriesFor(target, root.canQuit) : []
        MenuItem {
            text: "Quit"
            visible: rowMenu.entries.indexOf("Quit") >= 0
            height: visible ? implicitHeight : 0
            onTriggered: root.quitRequested(rowMenu.target, false)
        }
        MenuItem {
            text: "Force Quit"
            visible: rowMenu.entries.indexOf("Force Quit") >= 0
            height: visible ? implicitHeight : 0
            onTriggered: root.quitRequested(rowMenu.target, true)
        }
        MenuSeparator {
            visible: rowMenu.entries.indexOf("-") >= 0
            height: visible ? implicitHeight : 0
        }
        MenuItem {
            text: "Show in File Manager"
            visible: rowMenu.entries.indexOf("Show in File Manager") >= 0
            height: visible ? implicitHeight : 0
            onTriggered: root.revealRequested(rowMenu.target.bundleURL)
        }
    }
}
