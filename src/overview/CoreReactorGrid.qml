pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI
import Kestrova.Overview

// One small vertical bar per logical core, grouped by cluster, each coloured by its load band.
Column {
    id: root
    // The cluster columns and core cells of a CPUActivityModel, the bars drawn `barHeight` tall.
    property CPUActivityModel figures: null
    property real barHeight: 92
    spacing: 4

    ArcadeLabel { text: "Cores"; size: 8 }
    Row {
        spacing: 10
        Repeater {
            model: KeyedListModel { values: root.figures ? root.figures.coreColumns : []; key: "level" }
            delegate: Column {
                id: reactorColumn
                required property var modelData
                required property int index
                anchors.bottom: parent ? parent.bottom : undefined
                spacing: 3
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 3
                    Repeater {
                        model: root.figures ? root.figures.coreCells(reactorColumn.index) : null
                        delegate: CoreCell {
                            barHeight: root.barHeight
                        }
                    }
                }
                PlainLabel {
                    visible: reactorColumn.modelData.caption !== ""
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: reactorColumn.modelData.caption
                    font.family: Theme.fontFamily
                    font.pixelSize: 8
                    font.weight: Font.Black
                    font.letterSpacing: 0.6
                    color: Theme.ink(Theme.alpha(Theme[reactorColumn.modelData.captionTint], 0.8))
                }
            }
        }
    }
}
