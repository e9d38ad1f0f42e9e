pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// Why a quit from a banner did not happen: the alert's title and the reason, until the user closes it.
Rectangle {
    id: root
    property string title
    property string text
    signal dismissed()

    implicitHeight: body.implicitHeight + 20
    radius: 12
    color: Theme.secondaryBackground
    border.width: 1
    border.color: Theme.alpha(Theme.red, 0.45)

    ColumnLayout {
        id: body
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            PlainLabel {
                Layout.fillWidth: true
                text: root.title
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            Button {
                id: close
                objectName: "noticeClose"
                flat: true
                padding: 2
                Accessible.name: "Close"
                contentItem: SymbolImage { symbol: "xmark"; color: Theme.secondary; size: Theme.caption2Size }
                background: Item {}
                onClicked: root.dismissed()
            }
        }
        PlainLabel {
            objectName: "noticeText"
            Layout.fillWidth: true
            text: root.text
            wrapMode: Text.WordWrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.ink(Theme.red)
        }
    }
}
