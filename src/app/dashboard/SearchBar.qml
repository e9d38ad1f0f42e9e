pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.App

// The sidebar's search: Return selects the first match, Escape empties the field.
Item {
    id: root
    required property DashboardModel dashboard
    implicitHeight: capsule.height + 14
    property alias field: field

    Rectangle {
        id: capsule
        x: 10
        y: 6
        width: root.width - 20
        height: field.implicitHeight + 10
        radius: height / 2
        color: Theme.alpha(Theme.secondary, 0.12)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 6
            SymbolImage {
                symbol: "magnifyingglass"
                size: Theme.captionSize
                implicitWidth: size
                implicitHeight: size
                color: Theme.secondary
            }
            TextField {
                id: field
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: "Search sections"
                placeholderTextColor: Theme.tertiary
                color: Theme.primary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                padding: 0
                background: null
                text: root.dashboard.query
                onTextEdited: root.dashboard.query = text
                onAccepted: root.dashboard.submitSearch()
                Keys.onEscapePressed: root.dashboard.clearSearch()
            }
            AbstractButton {
                objectName: "clearSearch"
                visible: root.dashboard.showsClearButton
                implicitWidth: Theme.bodySize
                implicitHeight: Theme.bodySize
                hoverEnabled: true
                contentItem: SymbolImage {
                    symbol: "xmark.circle.fill"
                    size: Theme.bodySize
                    color: Theme.secondary
                }
                background: null
                ToolTip.visible: hovered
                ToolTip.text: "Clear the search"
                onClicked: root.dashboard.clearSearch()
            }
        }
    }
}
