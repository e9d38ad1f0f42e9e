pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One temperature: its title (with the raw key below a group title) and a meter of the reading.
Rectangle {
    id: root
    required property var row

    implicitHeight: content.implicitHeight + 12
    color: row.striped ? Theme.alpha(Theme.secondary, 0.06) : "transparent"
    Accessible.role: Accessible.StaticText
    Accessible.name: row.spoken

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 10
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            PlainLabel {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: root.row.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                color: Theme.primary
            }
            PlainLabel {
                objectName: "rowKey"
                visible: root.row.showsKey
                Layout.fillWidth: true
                text: root.row.rawKey
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: "monospace"
                font.pixelSize: Theme.caption2Size
                color: Theme.secondary
            }
        }
        Item { Layout.minimumWidth: 8; Layout.preferredWidth: 8 }
        CellMeter {
            objectName: "rowMeter"
            Layout.preferredWidth: 130
            text: root.row.valueText
            fraction: root.row.fraction
            tint: root.row.tint
            emphasised: root.row.emphasised
        }
    }
}
