pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview

// The memory tile: a gauge, the pressure chip, the used amount (or the hovered app, or what the cleaner
// freed) and a bar that splits memory among the applications holding most of it.
CardBackground {
    id: root
    property OverviewModel model
    property MemoryCleaner cleaner: model ? model.cleaner : null
    readonly property string hoveredID: model ? model.hoveredSegmentID : ""
    readonly property var segments: model ? model.memorySegments : []
    readonly property var line: model ? model.memoryStatusLine : ({ kind: "used", text: "" })
    readonly property var chip: model ? model.pressure : ({ text: "Normal", color: "green" })

    implicitHeight: 118

    // Widths ease for 0.3 s when the set of segments changes, not when only the amounts move.
    readonly property string segmentKey: segments.map(s => s.id).join("\n")
    property bool reshaping: false
    onSegmentKeyChanged: { reshaping = true; reshapeEnd.restart() }
    Timer { id: reshapeEnd; interval: 300; onTriggered: root.reshaping = false }

    RowLayout {
        anchors.fill: parent
        spacing: 11
        TacticalGauge {
            fraction: root.model && root.model.totalMemoryBytes > 0
                      ? root.model.usedMemoryBytes / root.model.totalMemoryBytes : 0
            tint: Theme.memoryTint
            redline: 0.85
            diameter: 72
            ring: 6
            Layout.alignment: Qt.AlignVCenter
            SymbolImage { anchors.centerIn: parent; symbol: "memorychip"; size: 18; color: Theme.memoryTint }
        }
        ColumnLayout {
            Layout.preferredHeight: 72
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 6
            RowLayout {
                Layout.preferredHeight: 18
                Layout.fillWidth: true
                spacing: 6
                CardLabel { text: "Memory" }
                ToolButton {
                    objectName: "cleanButton"
                    enabled: !(root.cleaner && root.cleaner.running)
                    implicitWidth: 20
                    implicitHeight: 18
                    padding: 0
                    background: null
                    ToolTip.visible: hovered
                    ToolTip.text: "Free inactive memory"
                    onClicked: if (root.cleaner) root.cleaner.boost()
                    contentItem: Item {
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 14; height: 14
                            visible: root.cleaner && root.cleaner.running
                            running: visible
                        }
                        SymbolImage {
                            anchors.centerIn: parent
                            visible: !(root.cleaner && root.cleaner.running)
                            symbol: "sparkles"
                            size: Theme.captionSize
                            color: Theme.teal
                        }
                    }
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
                StatusChip { objectName: "pressure"; text: root.chip.text; tint: Theme[root.chip.color] }
            }
            Item {
                Layout.preferredHeight: 24
                Layout.fillWidth: true
                RowLayout {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    visible: root.line.kind === "segment"
                    spacing: 6
                    Rectangle { width: 8; height: 8; radius: 4; color: root.line.color ? Theme[root.line.color] : "transparent" }
                    PlainLabel {
                        text: root.line.text
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                        Layout.maximumWidth: implicitWidth
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.subheadlineSize
                        font.weight: Font.DemiBold
                        color: Theme.primary
                    }
                    PlainLabel {
                        text: root.line.detail
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.subheadlineSize
                        font.weight: Font.DemiBold
                        color: Theme.secondary
                    }
                }
                PlainLabel {
                    objectName: "statusLine"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.line.kind !== "segment"
                    text: root.line.text
                    font.family: Theme.fontFamily
                    font.pixelSize: root.line.kind === "freed" ? Theme.subheadlineSize : Theme.title2Size
                    font.weight: Font.DemiBold
                    color: root.line.kind === "freed" ? Theme.teal : Theme.primary
                }
            }
            Item {
                id: bar
                Layout.preferredHeight: 6
                Layout.fillWidth: true
                CutCornerClip {
                    anchors.fill: parent
                    cut: 3
                    matte: Theme.secondaryBackground
                    Rectangle { anchors.fill: parent; color: Theme.alpha(Theme.quaternary, 0.35) }
                    // Each segment is placed from the figures rather than by a Row: a Row places its
                    // children while the window polishes, and a segment moved then asks for one more
                    // frame that shows nothing new.
                    Repeater {
                        model: KeyedListModel { values: root.segments }
                        Rectangle {
                            id: segmentBar
                            required property var modelData
                            required property int index
                            height: bar.height
                            x: root.model ? (root.segments, root.model.segmentOffset(bar.width, index)) : 0
                            width: root.model ? (root.model.totalMemoryBytes, root.model.segmentWidth(bar.width, modelData)) : 2
                            color: Theme[modelData.color]
                            opacity: root.hoveredID === "" || root.hoveredID === modelData.id ? 0.95 : 0.35
                            Behavior on x {
                                enabled: root.reshaping && !Motion.still
                                NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
                            }
                            Behavior on width {
                                enabled: root.reshaping && !Motion.still
                                NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
                            }
                            HoverHandler {
                                id: hover
                                onHoveredChanged: {
                                    if (hovered) root.model.hoveredSegmentID = parent.modelData.id
                                    else root.model.leaveSegment(parent.modelData.id)
                                }
                            }
                            PlainToolTip {
                                visible: hover.hovered
                                // Worked out while it shows only: each pass moves every segment's figures.
                                text: root.model && hover.hovered
                                      ? (root.model.totalMemoryBytes, root.model.segmentTooltip(segmentBar.modelData)) : ""
                            }
                        }
                    }
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
