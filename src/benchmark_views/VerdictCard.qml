pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.Progression
import Kestrova.UI

// The dark verdict block that closes a run: the machine line with up to two warnings, the error, then
// the rank of a whole-suite run or the scope and chips of a partial one, and the drift sentence. The run
// summary decides every field; this only lays them out.
ColumnLayout {
    id: root
    property var summary: undefined   // string, or undefined for none
    property var warnings: []
    property string error: ""
    property string scopeLabel: ""
    property var chips: []            // [{ text, tint }]
    property var rank: null           // { key, tier, color, composite, personalBest }
    property string drift: ""
    readonly property bool hasSummary: summary !== undefined && summary !== null

    spacing: 6
    Layout.fillWidth: true

    ColumnLayout {
        objectName: "summaryBlock"
        visible: root.hasSummary || root.warnings.length > 0
        spacing: 3
        Layout.fillWidth: true
        PlainLabel {
            visible: root.hasSummary
            text: root.hasSummary ? root.summary : ""
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            color: SurfacePalette.muted
            maximumLineCount: 1
            elide: Text.ElideMiddle
            Layout.fillWidth: true
        }
        LayoutRepeater {
            model: KeyedListModel { values: root.warnings.slice(0, 2) }
            delegate: WarningLine {
                required property string modelData
                text: modelData
                ink: Theme.orange // the card sits on the panel's dark surface
                pixelSize: 12
                weight: Font.Medium
                maximumLines: 2
                Layout.fillWidth: true
            }
        }
    }
    PlainLabel {
        objectName: "errorLine"
        visible: root.error !== ""
        text: root.error
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Theme.orange
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    ColumnLayout {
        objectName: "rankBlock"
        visible: root.rank !== null || root.scopeLabel !== "" || root.chips.length > 0 || root.drift !== ""
        spacing: 6
        Layout.fillWidth: true
        LayoutRepeater {
            model: KeyedListModel { values: root.rank !== null ? [root.rank] : []; key: "key" }
            // One reveal per run: a new run's date makes a fresh one, which plays its reveal again.
            delegate: RankReveal {
                required property var modelData
                tier: modelData.tierRaw
                composite: modelData.compositeValue
                isPersonalBest: modelData.personalBest
                // The card sits on the floating panel's dark surface.
                fill: SurfacePalette.well
                secondaryInk: SurfacePalette.muted
                Layout.fillWidth: true
            }
        }
        RowLayout {
            objectName: "chipsRow"
            visible: root.rank === null && (root.scopeLabel !== "" || root.chips.length > 0)
            spacing: 6
            Layout.fillWidth: true
            PlainLabel {
                visible: root.scopeLabel !== ""
                text: root.scopeLabel
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Black
                font.letterSpacing: 0.8
                font.capitalization: Font.AllUppercase
                color: SurfacePalette.label
                Accessible.name: root.scopeLabel
            }
            Item { visible: root.scopeLabel !== ""; Layout.fillWidth: true; Layout.minimumWidth: 4 }
            LayoutRepeater {
                model: KeyedListModel { values: root.chips }
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    readonly property color tint: BenchTints.color(modelData.tint)
                    implicitWidth: chipText.implicitWidth + 16
                    implicitHeight: chipText.implicitHeight + 6
                    radius: height / 2
                    color: Theme.alpha(tint, 0.18)
                    PlainLabel {
                        id: chipText
                        anchors.centerIn: parent
                        text: chip.modelData.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: chip.tint
                        maximumLineCount: 1
                    }
                }
            }
            Item { visible: root.scopeLabel === ""; Layout.fillWidth: true }
        }
        PlainLabel {
            visible: root.drift !== ""
            text: root.drift
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            color: SurfacePalette.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
