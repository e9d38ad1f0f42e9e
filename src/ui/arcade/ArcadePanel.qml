pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI

// The arcade panel look around one content item. `padding` defaults to the density's step; setting it
// overrides the density. The kit passes the window's density (its DensityScope.density) as `density`.
Item {
    id: root
    property color tint: Theme.cyan
    property bool prominent: false
    // The base fill; a panel on a dark surface passes that surface's well.
    property color fill: Theme.secondaryBackground
    property int density: 2
    property alias padding: pane.padding
    default property alias content: pane.contentData

    implicitWidth: pane.implicitWidth
    implicitHeight: pane.implicitHeight

    // Back to front: tint wash and base fill, content, outline and brackets; the frame is drawn once
    // into two images, so what changes inside the panel repaints only itself.
    Pane {
        id: pane
        anchors.fill: parent
        padding: ArcadeGeometry.panelPadding(root.density, undefined)
        background: ArcadePanelFace {
            tint: root.tint
            fill: root.fill
            prominent: root.prominent
        }
    }
    ArcadePanelFace {
        id: frontFace
        anchors.fill: parent
        anchors.margins: -frontFace.bleed
        front: true
        tint: root.tint
        prominent: root.prominent
    }
}
