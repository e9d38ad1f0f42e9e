pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One mounted volume of a drive card: its symbol and label, then, when it reports a size, the free
// space and a fill bar coloured by how full it is. The label is the volume's own: plain text, elided.
RowLayout {
    id: root
    required property var modelData
    property color nameColor: Theme.primary
    spacing: 8

    SymbolImage {
        objectName: "volumeSymbol"
        symbol: root.modelData.symbol
        size: Theme.captionSize
        color: Theme.secondary
    }
    PlainLabel {
        objectName: "volumeName"
        Layout.fillWidth: true
        text: root.modelData.name
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Theme.fontFamily
        font.pixelSize: Theme.calloutSize
        color: root.nameColor
    }
    PlainLabel {
        visible: root.modelData.hasSpace
        text: root.modelData.spaceText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.secondary
    }
    Rectangle {
        objectName: "volumeBar"
        visible: root.modelData.hasSpace
        implicitWidth: 70
        implicitHeight: 5
        radius: height / 2
        color: Theme.quaternary
        Rectangle {
            objectName: "volumeFill"
            width: parent.width * root.modelData.fraction
            height: parent.height
            radius: height / 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.alpha(root.modelData.fillColor, 0.75) }
                GradientStop { position: 1; color: root.modelData.fillColor }
            }
        }
    }
}
