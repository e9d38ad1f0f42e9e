pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// An application's (or any file's) icon in a square of `size`, looked up off the main thread; the
// generic program symbol when there is no location or the desktop has no icon for it.
Item {
    id: root
    property url url
    property real size: 16
    implicitWidth: size
    implicitHeight: size

    Image {
        id: icon
        objectName: "appIcon"
        anchors.fill: parent
        source: AppIcons.source(root.url)
        visible: status === Image.Ready // an empty source is Null, never Ready
        sourceSize.width: root.size
        sourceSize.height: root.size
        asynchronous: true
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    SymbolImage {
        anchors.fill: parent
        // Nothing while the icon loads, so a row does not flash the glyph before its picture.
        visible: !icon.visible && icon.status !== Image.Loading
        symbol: "app.fill"
        size: root.size
        color: Theme.secondary
    }
}
