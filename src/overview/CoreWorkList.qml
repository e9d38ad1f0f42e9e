pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview
import Kestrova.AppIcon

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
    Repeater {
        model: KeyedListModel { values: root.rows }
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
            PlainLabel {
                text: workRow.modelData.percentText
                horizontalAlignment: Text.AlignRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
                Layout.preferredWidth: 56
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
