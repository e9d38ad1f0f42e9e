pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Progression

// The rank a scored run reached, fading and springing in once when first shown (at once when motion is
// stilled). A caller gives each run its own instance, so a new run reveals again.
ArcadePanel {
    id: root
    property int tier: 0
    property real composite: 0
    property bool isPersonalBest: false
    property bool revealed: false
    // The quieter texts' colour; a reveal on a dark surface passes that surface's muted ink.
    property color secondaryInk: Theme.secondary

    tint: RigLooks.tierColor(tier)
    prominent: true
    density: DensityScope.density
    opacity: revealed ? 1 : 0
    scale: revealed ? 1 : 0.96

    Behavior on opacity {
        enabled: !Motion.still
        NumberAnimation { duration: 740; easing.type: Easing.OutBack; easing.overshoot: 0.8 }
    }
    Behavior on scale {
        enabled: !Motion.still
        NumberAnimation { duration: 740; easing.type: Easing.OutBack; easing.overshoot: 0.8 }
    }
    Component.onCompleted: revealed = true

    RowLayout {
        id: row
        width: parent.width
        spacing: 14
        // Where the row cannot hold the rank's whole title beside the whole pill, the pill keeps its arrow
        // and drops its words (still read out), so the rank itself stays readable; only where even that
        // is too narrow does the title end in an ellipsis.
        readonly property bool pillWordsFit: row.width >= 26 + 14 + Math.max(title.implicitWidth, points.implicitWidth)
                                                 + 14 + 16 + 9 + 5 + pillWords.implicitWidth
        SymbolImage {
            symbol: RigLooks.tierSymbol(root.tier)
            size: 26
            color: root.tint
        }
        // The column takes what the pill leaves, so the pill is never pushed past the edge.
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            ArcadeLabel { text: "Rank"; size: 8; color: root.secondaryInk }
            Text {
                id: title
                objectName: "revealTitle"
                text: RigLooks.tierTitle(root.tier).toUpperCase()
                font.family: Theme.fontFamily
                font.pixelSize: 21
                font.weight: Font.Black
                font.letterSpacing: 1.2
                color: Theme.ink(root.tint)
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                id: points
                objectName: "revealPoints"
                text: RigLooks.revealLine(root.composite)
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.weight: Font.Medium
                color: root.secondaryInk
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Item {
            objectName: "personalBest"
            visible: root.isPersonalBest
            Accessible.role: Accessible.StaticText
            Accessible.name: "Personal best"
            implicitWidth: pill.implicitWidth + 16
            implicitHeight: pill.implicitHeight + 8
            Layout.minimumWidth: implicitWidth
            ArcadeShape {
                anchors.fill: parent
                cut: 5
                fillColor: Qt.rgba(Theme.cyan.r, Theme.cyan.g, Theme.cyan.b, 0.14)
            }
            RowLayout {
                id: pill
                anchors.centerIn: parent
                spacing: 5
                SymbolImage { symbol: "arrow.up.right"; size: 9; color: Theme.cyan }
                Text {
                    id: pillWords
                    objectName: "personalBestWords"
                    visible: row.pillWordsFit
                    text: "PERSONAL BEST"
                    font.family: Theme.fontFamily
                    font.pixelSize: 9
                    font.weight: Font.Black
                    font.letterSpacing: 1
                    color: Theme.ink(Theme.cyan)
                }
            }
        }
    }
}
