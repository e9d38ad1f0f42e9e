pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.BenchmarkViews
import QtQuick.Layouts
import Kestrova.UI

// The section chain: a source bolt, one node per section with the link after it, and a sink chevron;
// links fill as energy is routed, the node being measured glows and breathes, and a bead marks how far
// the chain has got while it flows. It only draws its flow; it keeps no clock of its own.
Item {
    id: root
    property JobFlowModel flow
    property color tint: Theme.cyan
    property color energy: Theme.orange
    property bool isRouting: false
    // Off while a clock drives the flow: each tick is already a step of the motion.
    property bool animated: true
    readonly property bool still: Motion.still
    readonly property color dim: SurfacePalette.dim
    readonly property real routed: root.flow ? root.flow.routed : 0
    readonly property bool empty: !root.flow || root.flow.nodeCount === 0
    readonly property color liveColor: root.isRouting ? root.energy : root.tint

    visible: !root.empty
    implicitHeight: root.empty ? 0 : 30
    Accessible.role: Accessible.Graphic
    Accessible.name: "Section chain"
    Accessible.description: root.flow ? root.flow.chainSummary : ""
    Accessible.ignored: root.empty

    function nodeColor(state: string): color {
        if (state === "queued") return root.dim
        if (state === "measuring") return root.energy
        if (state === "measured") return root.tint
        return root.liveColor
    }

    RowLayout {
        id: chain
        anchors.fill: parent
        spacing: 0
        Accessible.ignored: true

        SymbolImage {
            objectName: "source"
            symbol: "bolt.fill"
            size: 9
            color: root.routed > 0.001 ? root.liveColor : root.dim
            Layout.preferredWidth: 14
            Layout.alignment: Qt.AlignVCenter
        }
        LayoutRepeater {
            model: root.flow
            delegate: RowLayout {
                id: link
                required property var modelData
                readonly property string key: link.modelData.key
                readonly property string symbolName: link.modelData.symbolName
                readonly property string state: link.modelData.state
                readonly property real armed: link.modelData.armed
                readonly property real fill: link.modelData.fill
                readonly property color ink: root.nodeColor(link.state)
                readonly property bool measuring: link.state === "measuring"
                spacing: 0
                Layout.fillWidth: true
                Layout.fillHeight: true

                Item {
                    id: node
                    objectName: "node-" + link.key
                    Layout.preferredWidth: 30
                    Layout.preferredHeight: column.implicitHeight + 6
                    Layout.alignment: Qt.AlignVCenter
                    // Glow while measuring: a soft halo of the node's colour behind it.
                    Rectangle {
                        visible: link.measuring
                        anchors.centerIn: parent
                        width: parent.width + 8
                        height: parent.height + 8
                        radius: 6
                        color: Theme.alpha(link.ink, 0.22)
                    }
                    // The charge moves with every tick of the fuse's clock: it sets the shapes' opacity, not
                    // their colours, since a shape whose colours change draws a second frame.
                    ArcadeShape {
                        anchors.fill: parent
                        cut: 3
                        fillColor: link.ink
                        opacity: link.armed * 0.16 + 0.1
                    }
                    ArcadeShape {
                        anchors.fill: parent
                        cut: 3
                        strokeColor: link.ink
                        strokeWidth: 1
                        opacity: link.armed * 0.7 + 0.15
                    }
                    ColumnLayout {
                        id: column
                        anchors.centerIn: parent
                        spacing: 2
                        SymbolImage {
                            symbol: link.symbolName
                            size: 10
                            color: link.armed > 0.5 ? link.ink : root.dim
                            Layout.alignment: Qt.AlignHCenter
                        }
                        Rectangle {
                            implicitWidth: 20
                            implicitHeight: 2
                            radius: 1
                            color: Theme.alpha(root.dim, 0.4)
                            Rectangle {
                                width: 20 * Math.max(0, Math.min(1, link.fill))
                                height: 2
                                radius: 1
                                color: link.ink
                                Behavior on width { enabled: root.animated && !root.still; NumberAnimation { duration: Motion.softSpringDuration; easing: Motion.softSpring } }
                            }
                        }
                    }
                    // The measured node breathes between 1 and 1.06, 0.75 s each way.
                    SequentialAnimation on scale {
                        id: pulse
                        running: link.measuring && !root.still
                        loops: Animation.Infinite
                        NumberAnimation { to: 1.06; duration: 750; easing.type: Easing.InOutQuad }
                        NumberAnimation { to: 1; duration: 750; easing.type: Easing.InOutQuad }
                        onRunningChanged: if (!pulse.running) node.scale = 1
                    }
                }
                Item {
                    objectName: "segment-" + link.key
                    Layout.fillWidth: true
                    Layout.preferredHeight: 2
                    Layout.alignment: Qt.AlignVCenter
                    Rectangle {
                        anchors.fill: parent
                        radius: 1
                        color: Theme.alpha(root.dim, 0.5)
                    }
                    Rectangle {
                        readonly property real charge: Math.max(0, Math.min(1, link.armed))
                        width: parent.width * charge
                        height: 2
                        radius: 1
                        color: root.liveColor
                        Behavior on width { enabled: root.animated && !root.still; NumberAnimation { duration: Motion.softSpringDuration; easing: Motion.softSpring } }
                        Rectangle {
                            visible: parent.charge > 0.5
                            anchors.centerIn: parent
                            width: parent.width
                            height: 6
                            radius: 3
                            color: Theme.alpha(root.liveColor, 0.25)
                        }
                    }
                }
            }
        }
        SymbolImage {
            objectName: "sink"
            symbol: "chevron.down"
            size: 9
            color: root.routed > 0.999 ? root.liveColor : root.dim
            Layout.preferredWidth: 14
            Layout.alignment: Qt.AlignVCenter
        }
    }

    Rectangle {
        objectName: "bead"
        visible: root.flow !== null && root.flow.isFlowing && !root.still
        enabled: false
        width: 5
        height: 5
        radius: 2.5
        color: root.liveColor
        anchors.verticalCenter: parent.verticalCenter
        x: Math.max(0, Math.min(root.width * root.routed - 2.5, root.width - 5))
        Rectangle {
            anchors.centerIn: parent
            width: 13
            height: 13
            radius: 6.5
            color: Theme.alpha(root.liveColor, 0.25)
        }
    }
}
