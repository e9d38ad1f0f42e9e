import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// The "nothing here" block: the tinted symbol, the headline, the centred explanation and an optional
// action (the default content; none when empty), centred in all the width it is given.
Item {
    id: root
    property string headline
    property string message
    property string symbol
    property color tint: Theme.cyan
    default property alias action: actionHolder.data

    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 52
    Accessible.role: Accessible.StaticText
    Accessible.name: headline + ". " + message

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 26
        width: Math.max(0, Math.min(implicitWidth, root.width - 32))
        spacing: 9

        // A loader, so that a block without a symbol keeps its spacing and asks for no symbol.
        Loader {
            objectName: "emptySymbol"
            Layout.alignment: Qt.AlignHCenter
            active: root.symbol.length > 0
            opacity: 0.75
            sourceComponent: Component { SymbolImage {} }
            onLoaded: {
                item.symbol = Qt.binding(() => root.symbol)
                item.color = Qt.binding(() => root.tint)
                item.size = 22
            }
        }
        ArcadeLabel {
            objectName: "emptyHeadline"
            Layout.alignment: Qt.AlignHCenter
            text: root.headline
            size: 10
        }
        Text {
            objectName: "emptyMessage"
            Layout.alignment: Qt.AlignHCenter
            // Between 180 and 380 wide, growing downwards rather than cutting the text.
            Layout.preferredWidth: Math.max(180, Math.min(380, implicitWidth, root.width - 32))
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: 10
            color: Theme.secondary
        }
        Item {
            id: actionHolder
            objectName: "emptyAction"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 2
            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
