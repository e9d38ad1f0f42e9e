pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.Arcade
import Kestrova.UI

// The tier a whole-suite composite reaches, its score and the personal-best mark, drawn plainly until
// the progression's rank badge takes its place. It appears without motion; nothing here animates.
ArcadePanel {
    id: root
    property string tier: ""
    property color tierColor: ArcadeStyle.accent
    property string composite: "—"
    property bool isPersonalBest: false
    tint: tierColor
    prominent: true
    density: DensityScope.density

    RowLayout {
        spacing: 12
        ArcadeShape {
            cut: 6
            fillColor: Theme.alpha(root.tierColor, 0.85)
            Layout.preferredWidth: 34
            Layout.preferredHeight: 34
        }
        ColumnLayout {
            spacing: 2
            ArcadeLabel { text: "Rank"; size: 10 }
            PlainLabel {
                objectName: "tierTitle"
                text: root.tier
                font.family: ArcadeStyle.fontFamily
                font.pixelSize: Theme.title3Size
                font.weight: Font.Black
                color: root.tierColor
            }
        }
        Item { Layout.preferredWidth: 12 }
        ColumnLayout {
            spacing: 2
            ArcadeLabel { text: "Composite"; size: 10 }
            PlainLabel {
                text: root.composite
                font.family: ArcadeStyle.fontFamily
                font.pixelSize: Theme.title3Size
                font.weight: Font.Bold
                color: Theme.primary
            }
        }
        StatusChip {
            visible: root.isPersonalBest
            text: "Personal best"
            tint: Theme.yellow
            Layout.alignment: Qt.AlignBottom
        }
    }
}
