pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kestrova.UI

// Download and upload rates as two lines on one range from zero that grows with the data.
Item {
    id: root
    property var downloadValues: []
    property var uploadValues: []
    property color downloadColor: Theme.blue
    property color uploadColor: Theme.green

    implicitHeight: 80
    implicitWidth: 240

    NetworkThroughputChartModel {
        id: geo
        downloadValues: root.downloadValues
        uploadValues: root.uploadValues
        width: root.width
        height: root.height
        still: Motion.still
        downloadMorph: downloadPace.value
        uploadMorph: uploadPace.value
        onDownloadMorphStarted: downloadPace.run(0, 1)
        onUploadMorphStarted: uploadPace.run(0, 1)
    }
    // A Shape takes a new path when the window polishes it, and an item changed while polishing asks for
    // one more, empty frame; polished as soon as the path changes, it draws on the frame already asked for.
    // (A connection made here runs after the paths' own bindings.)
    // (Outside a window there is nothing to polish.)
    Component.onCompleted: geo.shapeChanged.connect(() => { if (root.Window.window) shape.ensurePolished() })
    PacedValue { id: downloadPace; target: 1; curve: PacedValue.Ease; duration: 600; still: Motion.still }
    PacedValue { id: uploadPace; target: 1; curve: PacedValue.Ease; duration: 600; still: Motion.still }

    Shape {
        id: shape
        anchors.fill: parent
        clip: true
        ShapePath {
            fillColor: "transparent"
            strokeColor: root.downloadColor
            strokeWidth: 2
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            PathSvg { path: geo.downloadPath }
        }
        ShapePath {
            fillColor: "transparent"
            strokeColor: root.uploadColor
            strokeWidth: 2
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            PathSvg { path: geo.uploadPath }
        }
    }
    PlainLabel {
        anchors.centerIn: parent
        visible: geo.collecting
        text: "Collecting\u2026"
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.tertiary
    }
}
