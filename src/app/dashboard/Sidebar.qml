import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.App
import Kestrova.Progression

// The section list in its four groups, or the search results, with the search bar above.
Rectangle {
    id: root
    required property DashboardModel dashboard
    // The progression engine behind the level chip at the foot; no chip without one.
    property RigProgress rig: null
    color: Theme.alpha(Theme.secondaryBackground, 0.6)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SearchBar {
            id: search
            dashboard: root.dashboard
            Layout.fillWidth: true
        }

        ListView {
            id: list
            objectName: "sectionList"
            // No highlight is drawn, yet the view still glides an empty one after the current row when rows
            // move, and each of its steps costs a frame.
            highlightFollowsCurrentItem: false
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Twenty-five lines at most: keep them all built.
            cacheBuffer: 2000
            model: root.dashboard.sidebarRows
            ScrollBar.vertical: ScrollBar {}

            delegate: Loader {
                id: entry
                required property var modelData
                required property int index
                width: ListView.view.width
                sourceComponent: modelData.kind === "header" ? header
                               : modelData.kind === "row" ? sectionRow : noMatch
                property var line: modelData
                readonly property bool lineSelected: modelData.name === root.dashboard.selection
                function choose() { root.dashboard.selectFromList(entry.modelData.name) } // qmllint disable unqualified
            }

            Behavior on contentY {
                id: scrollEase
                enabled: false
                EaseAnimation {}
            }
        }

        RigHUDChip {
            objectName: "sidebarLevelChip"
            visible: root.rig !== null
            Layout.fillWidth: true
            Layout.topMargin: 4
            rig: root.rig
            onOpenRequested: root.dashboard.selectFromList("rig")
        }
    }

    // The selected row comes to the middle whenever the selection changes (not when first shown).
    Connections {
        target: root.dashboard
        function onSelectionChanged() {
            const index = root.dashboard.sidebarIndex(root.dashboard.selection)
            if (index < 0) return
            scrollEase.enabled = !Motion.still
            const from = list.contentY
            list.positionViewAtIndex(index, ListView.Center)
            const to = list.contentY
            if (scrollEase.enabled && from !== to) {
                scrollEase.enabled = false
                list.contentY = from
                scrollEase.enabled = true
                list.contentY = to
            }
        }
    }

    // qmllint disable unqualified
    // The rows below are built by each entry's Loader, and Qt 6.4 refuses bound components there, so they
    // read their entry's `line`, `lineSelected` and `choose` through the context the Loader gives them.
    Component {
        id: header
        PlainLabel {
            topPadding: 16
            bottomPadding: 2
            leftPadding: 16
            text: line.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            font.weight: Font.DemiBold
            color: Theme.tertiary
        }
    }

    Component {
        id: noMatch
        PlainLabel {
            objectName: "noMatchText"
            topPadding: 6
            bottomPadding: 6
            leftPadding: 16
            rightPadding: 12
            width: Math.max(140, root.width)
            text: line.title
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: Theme.secondary
        }
    }

    Component {
        id: sectionRow
        ItemDelegate {
            id: rowItem
            objectName: "row_" + line.name
            readonly property bool selected: lineSelected
            height: 28
            leftPadding: 16
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: 800
            ToolTip.text: line.subtitle
            background: Rectangle {
                x: 8
                width: parent.width - 16
                radius: 6
                color: rowItem.selected ? Theme.alpha(Theme.blue, 0.22)
                     : rowItem.hovered ? Theme.alpha(Theme.primary, 0.06) : "transparent"
            }
            contentItem: RowLayout {
                spacing: 8
                SymbolImage {
                    symbol: line.symbol
                    size: Theme.bodySize
                    implicitWidth: size
                    implicitHeight: size
                    color: Theme[line.tint] !== undefined ? Theme[line.tint] : Theme.blue
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: line.title
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.bodySize
                    color: Theme.primary
                }
            }
            onClicked: choose()
        }
    }
    // qmllint enable unqualified
}
