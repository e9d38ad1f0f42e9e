pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One benchmark category on a dark panel: symbol, name, the LIVE badge while measured, the tests run so
// far, the score and a thin meter of it. `score` is undefined until measured.
ColumnLayout {
    id: root
    property string category: "cpu"
    property var score: undefined
    property int ran: 0
    property int total: 0
    property bool isLive: false
    readonly property color stateTint: ArcadeRules.stateTint(score, isLive)

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: ArcadeRules.categoryTitle(category)
    Accessible.description: ArcadeRules.spokenScore(score, isLive)

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        SymbolImage {
            objectName: "categorySymbol"
            Layout.preferredWidth: 16
            symbol: ArcadeRules.categorySymbol(root.category)
            color: root.stateTint
            size: 13
        }
        Text {
            objectName: "categoryTitle"
            text: ArcadeRules.categoryTitle(root.category).toUpperCase()
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.letterSpacing: 0.5
            maximumLineCount: 1
            color: Qt.rgba(1, 1, 1, root.isLive ? 0.96 : 0.8)
        }
        Item {
            objectName: "liveBadge"
            visible: root.isLive
            implicitWidth: liveText.implicitWidth + 8
            implicitHeight: liveText.implicitHeight + 2
            ArcadeShape {
                anchors.fill: parent
                cut: 2
                fillColor: Qt.rgba(Theme.orange.r, Theme.orange.g, Theme.orange.b, 0.2)
            }
            Text {
                id: liveText
                anchors.centerIn: parent
                text: "LIVE"
                font.family: Theme.fontFamily
                font.pixelSize: 9
                font.weight: Font.Black
                font.letterSpacing: 0.8
                color: Theme.orange
            }
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
        Text {
            objectName: "testCount"
            readonly property string count: ArcadeRules.testCountText(root.ran, root.total)
            visible: count.length > 0
            text: count
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.66)
        }
        Text {
            objectName: "categoryScore"
            text: ArcadeRules.scoreText(root.score)
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.bold: true
            color: ArcadeRules.scoreTint(root.score)
        }
    }
    SegmentedMeter {
        objectName: "categoryMeter"
        Layout.fillWidth: true
        Layout.preferredHeight: 5
        fraction: ArcadeRules.scoreFraction(root.score)
        tint: root.stateTint
        unlitInk: Qt.rgba(1, 1, 1, 1) // the row sits on a dark panel in either theme
    }
}
