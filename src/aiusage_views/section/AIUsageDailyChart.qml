pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// The daily spend bars, oldest day first: money marks with grid lines on the left, about eight day marks
// below (month and day only), 160 points high across the card.
Item {
    id: root
    property var bars: []
    property var marks: []
    readonly property real axisWidth: 46
    readonly property real dayRow: 16
    readonly property real plotHeight: height - dayRow

    implicitHeight: 160

    // Money marks and their grid lines.
    Repeater {
        model: KeyedListModel { values: root.marks }
        delegate: Item {
            id: mark
            required property var modelData
            x: 0
            width: root.width
            y: root.plotHeight * (1 - mark.modelData.height)
            Rectangle {
                x: root.axisWidth
                width: root.width - root.axisWidth
                height: 1
                color: Theme.quaternary
            }
            Text {
                width: root.axisWidth - 6
                horizontalAlignment: Text.AlignRight
                anchors.verticalCenter: parent.top
                text: mark.modelData.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption2Size
                color: Theme.secondary
                // The axis keeps its width: a longer mark is cut, never drawn into the plot.
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }

    Row {
        id: plot
        objectName: "dailyBars"
        x: root.axisWidth
        width: root.width - root.axisWidth
        height: root.height
        readonly property real slot: root.bars.length > 0 ? width / root.bars.length : 0
        Repeater {
            model: KeyedListModel { values: root.bars; key: "id" }
            delegate: Item {
                id: bar
                required property var modelData
                width: plot.slot
                height: plot.height
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.max(1, bar.width * 0.7)
                    height: root.plotHeight * bar.modelData.height
                    y: root.plotHeight - height
                    radius: 2
                    gradient: Gradient {
                        GradientStop { position: 0; color: Theme.blue }
                        GradientStop { position: 1; color: Qt.alpha(Theme.blue, 0.55) }
                    }
                }
                Text {
                    objectName: "dayMark"
                    visible: bar.modelData.axis !== ""
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: root.plotHeight + 2
                    text: bar.modelData.axis
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption2Size
                    color: Theme.secondary
                }
            }
        }
    }
}
