pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI
import Kestrova.Storage

// The grade of one item: its rank's symbol and label in the rank's tint, with the reason as tooltip.
Rectangle {
    id: root
    property int rank: 0
    property string reason: ""
    property bool compact: false

    ReclaimRankBadgeModel {
        id: badge
        rank: root.rank
        reason: root.reason
        compact: root.compact
    }

    implicitWidth: row.implicitWidth + 2 * badge.horizontalInset
    implicitHeight: row.implicitHeight + 2 * badge.verticalInset
    radius: 6
    color: Theme.alpha(badge.tint, badge.fillOpacity)
    Accessible.role: Accessible.StaticText
    Accessible.name: badge.accessibleName
    // On the light ground the tint itself is too pale to read (yellow is about 1.3:1); its deep shade is not.
    readonly property color ink: Theme.dark ? badge.tint : Qt.darker(badge.tint, 2.2)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        SymbolImage {
            objectName: "symbol"
            anchors.verticalCenter: parent.verticalCenter
            symbol: badge.symbol
            size: Theme.captionSize
            color: root.ink
        }
        PlainLabel {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            visible: badge.showsLabel
            text: badge.label
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            font.weight: Font.Medium
            color: root.ink
            maximumLineCount: 1
        }
    }

    HoverHandler { id: hover }
    PlainToolTip {
        visible: hover.hovered && badge.hasTooltip
        text: badge.tooltip
        delay: 500
    }
}
