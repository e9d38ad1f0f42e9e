import QtQuick
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Storage

// The reclaim grades: each rank's badge, full and compact, and the legend wide and narrow.
Item {
    id: page
    width: 520
    height: column.implicitHeight + 32

    component Heading: ArcadeLabel { size: 9; Layout.topMargin: 4 }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: page.width - 32
        spacing: 10

        Heading { text: "Badges" }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: [0, 1, 2, 3]
                ReclaimRankBadge { required property int modelData; rank: modelData; reason: "Sample reason" }
            }
        }
        Heading { text: "Compact" }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: [0, 1, 2, 3]
                ReclaimRankBadge { required property int modelData; rank: modelData; compact: true }
            }
        }
        Heading { text: "Legend" }
        ReclaimRankLegend { Layout.fillWidth: true }
        Heading { text: "Legend, narrow" }
        Rectangle {
            Layout.preferredWidth: 200
            Layout.preferredHeight: narrow.implicitHeight
            color: "transparent"
            border.color: Theme.alpha(Theme.secondary, 0.3)
            ReclaimRankLegend { id: narrow; width: parent.width }
        }
    }
}
