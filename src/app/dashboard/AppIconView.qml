pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// An application's (or any file's) icon in a square of `size`; the generic program symbol when there is
// no location or the desktop has no icon for it.
Item {
    id: root
    property string url
    property real size: 16
    implicitWidth: size
    implicitHeight: size

    Image {
        id: icon
        anchors.fill: parent
        visible: root.url.length > 0 && status === Image.Ready
        source: root.url.length > 0 ? "image://appicon/" + encodeURIComponent(root.url.replace(/^file:\/\//, "")) : ""
        sourceSize: Qt.size(root.size * 2, root.size * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    SymbolImage {
        anchors.fill: parent
        visible: !icon.visible
        symbol: "app.fill"
        size: root.size
        color: Theme.secondary
    }
}
