pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview

// The processes that ask the most of one scheduling class, with a bar on one scale shared by all classes.
ColumnLayout {
    id: root
    // One class of CoresPageModel.classes: the text in place of the rows, or the rows.
    property string placeholder: ""
    property var rows: []
    property color tint: Theme.performanceTint
    spacing: 8

    PlainLabel {
        visible: root.placeholder !== ""
        text: root.placeholder
        wrapMode: Text.WordWrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.calloutSize
        color: Theme.secondary
        Layout.fillWidth: true
    }
    LayoutRepeater {
        // A process keeps its row by its id when the ranks change, so its bar and figure move from its own value.
        model: KeyedListModel { values: root.rows; key: "id" }
        delegate: RowLayout {
            id: workRow
            required property var modelData
            spacing: 8
            Layout.fillWidth: true
            AppIconView { url: workRow.modelData.bundleURL; size: 16 }
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true
                PlainLabel {
                    text: workRow.modelData.name
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.primary
                    Layout.fillWidth: true
                }
                MeterBar {
                    fraction: workRow.modelData.fraction
                    tint: root.tint
                    Layout.fillWidth: true
                    Layout.preferredHeight: 5
                }
            }
            Item {
                Layout.preferredWidth: 56
                implicitHeight: percent.implicitHeight
                LiveValue {
                    id: percent
                    anchors.right: parent.right
                    text: workRow.modelData.percentText
                    pixelSize: Theme.captionSize
                    weight: Font.Normal
                    tint: Theme.secondary
                }
            }
            HoverHandler { id: hover }
            PlainToolTip {
                visible: hover.hovered
                text: workRow.modelData.tooltip
                delay: 500
            }
        }
    }
}
