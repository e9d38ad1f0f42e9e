pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Progression

// The rank tier of the best score as a small chamfered badge; `tier` −1 is unranked and `composite`
// undefined means never scored. Compact shows only the symbol and the title.
Item {
    id: root
    property int tier: -1
    property var composite: undefined
    property bool compact: false
    readonly property color tint: RigLooks.tierColor(tier)

    implicitWidth: row.implicitWidth + (compact ? 16 : 20)
    implicitHeight: row.implicitHeight + (compact ? 8 : 12)

    ArcadeShape {
        anchors.fill: parent
        cut: 6
        fillColor: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.15)
        strokeColor: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.5)
        strokeWidth: 1
    }
    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SymbolImage {
            objectName: "badgeSymbol"
            symbol: RigLooks.tierSymbol(root.tier)
            size: root.compact ? 11 : 14
            color: root.tint
        }
        ColumnLayout {
            spacing: 0
            Text {
                objectName: "badgeTitle"
                text: RigLooks.tierTitle(root.tier).toUpperCase()
                font.family: Theme.fontFamily
                font.pixelSize: root.compact ? 10 : 12
                font.weight: Font.Black
                font.letterSpacing: 0.8
                color: Theme.ink(root.tint)
            }
            Text {
                objectName: "badgeLine"
                visible: !root.compact
                text: RigLooks.badgeLine(root.composite)
                font.family: Theme.fontFamily
                font.pixelSize: 9
                font.weight: Font.Medium
                color: Theme.secondary
            }
        }
    }
}
