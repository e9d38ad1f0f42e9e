pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One test result: title, value, spread chip and score on a line, the score bar, and a description;
// the tooltip holds the whole measurement record.
ColumnLayout {
    id: root
    // A row of BenchmarkViewModel.sections: title, measured, value, spread, score, tint, fraction,
    // description, descriptionSecondary, tooltip.
    property var row: ({})
    property bool compact: false
    property int density: DensityScope.density
    // On the floating panel's dark surface the card follows the panel's palette, whatever the theme.
    property bool darkSurface: false
    readonly property color primaryInk: root.darkSurface ? SurfacePalette.label : Theme.primary
    readonly property color secondaryInk: root.darkSurface ? SurfacePalette.muted : Theme.secondary
    readonly property color tertiaryInk: root.darkSurface ? SurfacePalette.dim : Theme.tertiary
    readonly property color quaternaryInk: root.darkSurface ? SurfacePalette.faint : Theme.quaternary

    spacing: 2
    Layout.topMargin: density === 0 ? 1 : 2
    Layout.bottomMargin: density === 0 ? 1 : 2

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        PlainLabel {
            text: root.row.title ?? ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            font.weight: Font.Medium
            color: root.primaryInk
            maximumLineCount: root.compact ? 1 : 1000
            elide: root.compact ? Text.ElideRight : Text.ElideNone
            wrapMode: root.compact ? Text.NoWrap : Text.Wrap
            Layout.minimumWidth: root.compact ? 0 : 150
            Layout.maximumWidth: root.compact ? 140 : 260
        }
        LiveValue {
            visible: root.row.measured ?? false
            text: root.row.value ?? ""
            pixelSize: Theme.captionSize
            tint: root.primaryInk
            Layout.minimumWidth: root.compact ? 56 : 96
        }
        PlainLabel {
            visible: !(root.row.measured ?? false)
            text: root.row.value ?? ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: root.secondaryInk
            Layout.minimumWidth: root.compact ? 56 : 96
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
        StatusChip {
            darkGround: root.darkSurface
            visible: (root.row.measured ?? false) && (root.row.spread ?? "") !== ""
            text: root.row.spread ?? ""
            tint: Theme.yellow
        }
        LiveValue {
            visible: root.row.measured ?? false
            text: root.row.score ?? ""
            pixelSize: Theme.captionSize
            tint: BenchTints.color(root.row.tint ?? "")
            Layout.preferredWidth: root.compact ? 36 : 44
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
        }
    }
    MeterBar {
        visible: root.row.measured ?? false
        fraction: root.row.fraction ?? 0
        tint: BenchTints.color(root.row.tint ?? "")
        Layout.fillWidth: true
        Layout.preferredHeight: 3
    }
    PlainLabel {
        text: root.row.description ?? ""
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption2Size
        color: (root.row.descriptionSecondary ?? false) ? root.secondaryInk : root.tertiaryInk
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    HoverHandler { id: hover }
    PlainToolTip {
        visible: hover.hovered && text !== ""
        text: root.row.tooltip ?? ""
        delay: 500
    }
}
