import QtQuick
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview

// The history cards (CPU, memory, GPU when known) over the chosen span, and the per-core bars.
RowLayout {
    id: root
    property OverviewModel model
    readonly property var guides: [{ value: 60, tint: Theme.yellow }, { value: 85, tint: Theme.red }]

    spacing: 16

    LayoutRepeater {
        // A row per card with a role per field: a pass that moves the samples leaves the title, tint
        // and chart kind bindings alone.
        model: root.model ? root.model.trendRows : null
        CardBackground {
            id: card
            required property string title
            required property string tint
            required property bool live
            required property var values
            required property var buckets
            required property string caption
            required property string accessibilityTitle
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            padding: 12
            ColumnLayout {
                anchors.fill: parent
                spacing: 6
                CardLabel { text: card.title }
                Loader {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 66
                    sourceComponent: card.live ? ribbon : trace
                    // qmllint disable unqualified
                    // Qt 6.4 refuses a bound component in a Loader, so these reach the ids around it through the file's context.
                    Component {
                        id: ribbon
                        TraceRibbon {
                            values: card.values
                            tint: Theme[card.tint]
                            ceiling: 100
                            height: 66
                            guides: root.guides
                            placeholder: "Collecting…"
                            accessibilityTitle: card.accessibilityTitle
                            matte: Theme.secondaryBackground
                        }
                    }
                    Component {
                        id: trace
                        HistoryTrace {
                            buckets: card.buckets ?? [] // a live card has none, and the range card takes its place a moment later
                            tint: Theme[card.tint]
                            ceiling: 100
                            height: 66
                            guides: root.guides
                            placeholder: "Nothing recorded yet"
                            accessibilityTitle: card.accessibilityTitle
                            matte: Theme.secondaryBackground
                        }
                    }
                    // qmllint enable unqualified
                }
                PlainLabel {
                    objectName: "caption"
                    text: card.caption
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption2Size
                    color: Theme.tertiary
                }
            }
        }
    }

    CardBackground {
        visible: root.model ? root.model.coresShown : false
        Layout.alignment: Qt.AlignTop
        padding: 12
        ColumnLayout {
            spacing: 6
            CardLabel { text: root.model ? root.model.coresTitle : "" }
            CoreBars {
                usages: root.model ? root.model.coreUsages : []
                clusters: root.model ? root.model.coreClusters : []
                barHeight: 52
            }
            PlainLabel {
                text: qsTr("Now")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption2Size
                color: Theme.tertiary
            }
        }
    }
}
