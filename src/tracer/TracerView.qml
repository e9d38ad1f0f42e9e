pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Tracer

// The Tracer section: mode picker, flow canvas, legend, pipeline list and footnote, stacked without
// spacing. It owns the mode and the selection that the canvas and the list share; both start afresh
// each time the section is shown. It starts nothing: the section's monitor demand runs the tracer.
ColumnLayout {
    id: root
    objectName: "tracerView"
    property FlowTracer tracer: null
    property string mode: "All Flows"
    property string selectedID: ""
    spacing: 0

    TracerSectionModel {
        id: tracerSection
        tracer: root.tracer
        shownAppLimit: canvas.appLimit
    }

    RowLayout {
        objectName: "tracerHeader"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        spacing: 8
        RowLayout {
            objectName: "modePicker"
            spacing: 0
            Layout.maximumWidth: 420
            LayoutRepeater {
                model: tracerSection.modes
                delegate: Button {
                    id: segment
                    required property string modelData
                    objectName: "mode_" + segment.modelData
                    checkable: true
                    checked: root.mode === segment.modelData
                    onClicked: root.mode = segment.modelData
                    font.pixelSize: Theme.captionSize
                    contentItem: PlainLabel {
                        text: segment.modelData
                        font.pixelSize: Theme.captionSize
                        font.weight: segment.checked ? Font.DemiBold : Font.Normal
                        color: Theme.primary
                        horizontalAlignment: Text.AlignHCenter
                    }
                    background: Rectangle {
                        implicitWidth: 72
                        implicitHeight: 24
                        radius: 5
                        color: segment.checked ? Theme.alpha(Theme.accent, 0.22) : Theme.secondaryBackground
                        border.width: 1
                        border.color: Theme.quaternary
                    }
                }
            }
        }
        Item { Layout.fillWidth: true }
        BusyIndicator {
            objectName: "tracingSpinner"
            visible: tracerSection.waiting
            running: tracerSection.waiting && root.visible
            implicitWidth: 16
            implicitHeight: 16
        }
        PlainLabel {
            objectName: "tracingLabel"
            visible: tracerSection.waiting
            text: "Tracing\u2026"
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
    }

    TracerFlowCanvas {
        id: canvas
        objectName: "flowCanvas"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 120
        tracer: root.tracer
        mode: root.mode
        selectedID: root.selectedID
        still: Motion.still
        onSelectionRequested: (id) => root.selectedID = id
        TapHandler {
            onTapped: (eventPoint) => canvas.handleTap(eventPoint.position)
        }
    }

    RowLayout {
        objectName: "tracerLegend"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        spacing: 14
        LayoutRepeater {
            model: tracerSection.legend
            delegate: RowLayout {
                id: chip
                required property var modelData
                spacing: 4
                Rectangle {
                    implicitWidth: 7
                    implicitHeight: 7
                    radius: 3.5
                    color: tracerList.tint(chip.modelData.resource)
                }
                PlainLabel {
                    text: chip.modelData.title
                    font.pixelSize: Theme.caption2Size
                    color: Theme.secondary
                }
            }
        }
        Rectangle { implicitWidth: 1; implicitHeight: 10; color: Theme.quaternary }
        PlainLabel {
            objectName: "legendHint"
            Layout.fillWidth: true
            text: tracerSection.legendHint(Motion.still)
            font.pixelSize: Theme.caption2Size
            color: Theme.tertiary
            elide: Text.ElideRight
        }
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.quaternary }

    TracerPipelineList {
        id: tracerList
        objectName: "pipelineList"
        Layout.fillWidth: true
        Layout.minimumHeight: 136
        Layout.preferredHeight: 136
        rows: tracerSection.rowModel
        sectionModel: tracerSection
        selectedID: root.selectedID
        onSelectionRequested: (id) => root.selectedID = id
    }

    RowLayout {
        objectName: "tracerFooter"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        spacing: 4
        SymbolImage { symbol: "info.circle"; size: Theme.caption2Size; color: Theme.tertiary }
        PlainLabel {
            objectName: "footnote"
            Layout.fillWidth: true
            text: tracerSection.footnoteText
            font.pixelSize: Theme.caption2Size
            color: Theme.tertiary
            wrapMode: Text.WordWrap
        }
    }
}
