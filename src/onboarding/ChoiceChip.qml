pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI

// One answer to pick: its symbol, title and detail, a check box; 230 wide, the whole rectangle clickable.
// Title and detail wrap rather than elide: they are shown whole.
AbstractButton {
    id: chip
    property string title
    property string detail
    property string symbol
    property bool isOn: false
    signal picked()

    implicitWidth: 230
    leftPadding: 12
    rightPadding: 12
    topPadding: 9
    bottomPadding: 9
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.role: Accessible.CheckBox
    Accessible.name: chip.title
    Accessible.checkable: true
    Accessible.checked: chip.isOn
    onClicked: chip.picked()

    background: Rectangle {
        radius: 8
        color: chip.isOn ? Qt.alpha(Theme.accent, 0.10) : Qt.alpha(Theme.secondary, 0.06)
        border.width: 1
        border.color: chip.isOn ? Qt.alpha(Theme.accent, 0.55) : Qt.alpha(Theme.secondary, 0.18)
    }
    contentItem: Row {
        spacing: 9
        Item {
            width: 18; height: 18
            anchors.verticalCenter: parent.verticalCenter
            SymbolImage {
                anchors.centerIn: parent
                width: 14; height: 14
                size: Theme.calloutSize + 2
                symbol: chip.symbol
                color: chip.isOn ? Theme.accent : Theme.secondary
            }
        }
        Column {
            width: chip.availableWidth - 18 - 14 - 18
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            PlainLabel {
                width: parent.width
                text: chip.title
                font.pixelSize: Theme.calloutSize
                font.weight: Font.Medium
                color: Theme.primary
                wrapMode: Text.Wrap
            }
            PlainLabel {
                width: parent.width
                text: chip.detail
                font.pixelSize: Theme.caption2Size
                color: Theme.secondary
                wrapMode: Text.Wrap
            }
        }
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 14; height: 14
            size: Theme.calloutSize + 2
            symbol: chip.isOn ? "checkmark.square.fill" : "square"
            color: chip.isOn ? Theme.accent : Qt.alpha(Theme.secondary, 0.35)
        }
    }
}
