pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// A small card that explains the section on screen in plain language, for sections not visited before
// this launch, while "explainInPlainLanguage" is on. It takes no space when hidden.
Item {
    id: root
    property string section
    property string explanation

    SectionPrimerModel {
        id: primer
        section: root.section
        explanation: root.explanation
    }

    implicitWidth: card.implicitWidth + 24
    implicitHeight: primer.shown ? card.implicitHeight + 8 : 0
    visible: opacity > 0
    opacity: primer.shown ? 1 : 0
    Behavior on opacity {
        enabled: !Motion.still && primer.shown
        EaseAnimation {}
    }

    Rectangle {
        id: card
        x: 12
        y: 8
        width: root.width - 24
        implicitWidth: row.implicitWidth + 28
        implicitHeight: row.implicitHeight + 20
        height: implicitHeight
        radius: 12
        color: Theme.alpha(Theme.quaternary, 0.35)

        RowLayout {
            id: row
            x: 14
            y: 10
            width: card.width - 28
            spacing: 10
            SymbolImage {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                symbol: "lightbulb"
                color: Theme.yellow
                size: Theme.calloutSize
                implicitWidth: size
                implicitHeight: size
            }
            PlainLabel {
                Layout.fillWidth: true
                Layout.minimumWidth: 180
                Layout.alignment: Qt.AlignTop
                text: root.explanation
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
            }
            AbstractButton {
                id: close
                Layout.alignment: Qt.AlignTop
                implicitWidth: Theme.caption2Size + 4
                implicitHeight: Theme.caption2Size + 4
                contentItem: SymbolImage {
                    symbol: "xmark"
                    color: Theme.secondary
                    size: Theme.caption2Size
                }
                background: null
                onClicked: primer.dismiss()
                ToolTip.visible: hovered
                ToolTip.text: "Hide this. It won't come back."
                Accessible.name: "Hide this. It won't come back."
            }
        }
    }
}
