pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI

// One small bar per logical core, grouped by cluster, coloured by load band. `clusters` comes from the
// processor topology: a list of {name, cores: [int]}.
Row {
    id: root
    property var usages: []
    property var clusters: []
    property real barHeight: 40

    spacing: 14

    CoreBarsModel {
        id: geo
        usages: root.usages
        clusters: root.clusters
    }

    Repeater {
        model: KeyedListModel { values: geo.clusterGroups; key: "name" }
        Column {
            id: group
            required property var modelData
            spacing: 3
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4
                Repeater {
                    // Typed roles, each reported only when it reads differently: a pass re-reads a bar's
                    // height, colour and texts alone, and only where they moved.
                    model: CoreBarRows {
                        usages: root.usages
                        cluster: group.modelData.name
                        cores: group.modelData.cores
                        height: root.barHeight
                    }
                    Column {
                        id: bar
                        required property int core
                        required property real fillHeight
                        required property string colorName
                        required property string tooltip
                        required property string accessibleName
                        required property string accessibleValue
                        spacing: 2
                        width: 14
                        Item {
                            width: 14
                            height: root.barHeight
                            Rectangle {
                                anchors.fill: parent
                                radius: 2
                                color: Theme.alpha(Theme.quaternary, 0.35)
                            }
                            Rectangle {
                                objectName: "fill" + bar.core
                                anchors.bottom: parent.bottom
                                width: parent.width
                                // The ease's frames in whole pixels: its ends move by less.
                                PacedValue {
                                    id: fillPace
                                    target: bar.fillHeight
                                    curve: PacedValue.Ease
                                    duration: 400
                                    still: Motion.still
                                }
                                height: Math.round(fillPace.value)
                                radius: 2
                                color: Theme[bar.colorName]
                            }
                            HoverHandler { id: hover }
                            ToolTip.visible: hover.hovered
                            ToolTip.text: bar.tooltip
                        }
                        Item {
                            width: 14
                            height: 11
                            PlainLabel {
                                anchors.centerIn: parent
                                text: bar.core
                                font.family: Theme.fontFamily
                                font.pixelSize: 8
                                color: Theme.tertiary
                            }
                        }
                        Accessible.role: Accessible.Indicator
                        Accessible.name: bar.accessibleName
                        Accessible.description: bar.accessibleValue
                    }
                }
            }
            PlainLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: group.modelData.showName
                text: group.modelData.name
                font.family: Theme.fontFamily
                font.pixelSize: 8
                color: Theme.tertiary
            }
        }
    }
}
