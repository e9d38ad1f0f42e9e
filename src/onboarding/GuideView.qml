pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Onboarding

// The guide: where each reason for coming leads, what the computer is for, how much the program says,
// how much the cache cleaner offers, and the welcome again. It keeps no state of its own.
ScrollView {
    id: root
    required property OnboardingService onboarding
    property int density: 1
    readonly property int gap: density === 0 ? 10 : density === 2 ? 18 : 14
    readonly property GuideModel model: guide

    contentWidth: availableWidth
    GuideModel { id: guide }

    component GuideSection: ArcadePanel {
        id: section
        property string title
        property string note
        default property alias body: holder.data
        Layout.fillWidth: true
        tint: Theme.cyan
        padding: 14
        prominent: false
        ColumnLayout {
            width: section.width - 28
            spacing: 8
            ArcadeLabel { text: section.title; size: 10 }
            PlainLabel {
                Layout.minimumWidth: 260
                Layout.maximumWidth: 720
                Layout.fillWidth: true
                text: section.note
                wrapMode: Text.Wrap
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
            }
            Item {
                id: holder
                Layout.topMargin: 2
                Layout.fillWidth: true
                implicitHeight: childrenRect.height
            }
        }
    }

    component Caption: PlainLabel {
        Layout.minimumWidth: 240
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: Theme.captionSize
        color: Theme.secondary
    }

    ColumnLayout {
        x: root.gap
        y: root.gap
        width: root.availableWidth - 2 * root.gap
        spacing: root.gap

        GuideSection {
            title: "Where to start"
            note: "The four reasons people open Kestrova, and the screen that answers each one."
            ColumnLayout {
                width: parent.width
                spacing: 8
                LayoutRepeater {
                    model: root.onboarding.worryRows
                    delegate: HoverLift {
                        id: lift
                        required property var modelData
                        Layout.fillWidth: true
                        tint: Theme.accent
                        radius: 8
                        AbstractButton {
                            objectName: "start-" + lift.modelData.raw
                            width: lift.width
                            implicitHeight: startRow.implicitHeight + 16
                            Accessible.name: lift.modelData.title
                            onClicked: root.onboarding.openSection(lift.modelData.section)
                            contentItem: Item {}
                            background: Item {}
                            RowLayout {
                                id: startRow
                                x: 10
                                width: parent.width - 20
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 12
                                SymbolImage {
                                    Layout.preferredWidth: 20
                                    Layout.preferredHeight: 16
                                    size: 16
                                    symbol: lift.modelData.symbol
                                    color: lift.modelData.tint === "indigo" ? Theme.indigo : lift.modelData.tint === "mint" ? Theme.mint : lift.modelData.tint === "cyan" ? Theme.cyan : Theme.accent
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.minimumWidth: 220
                                    spacing: 2
                                    PlainLabel {
                                        text: lift.modelData.title
                                        font.pixelSize: Theme.calloutSize
                                        font.weight: Font.Medium
                                        color: Theme.primary
                                    }
                                    Caption { text: lift.modelData.explanation }
                                }
                                Item { Layout.minimumWidth: 12 }
                                PlainLabel {
                                    text: "Open " + lift.modelData.sectionTitle
                                    font.pixelSize: Theme.captionSize
                                    font.weight: Font.Medium
                                    color: Theme.secondary
                                }
                                SymbolImage {
                                    Layout.preferredWidth: 10
                                    Layout.preferredHeight: 10
                                    size: Theme.caption2Size
                                    symbol: "chevron.right"
                                    color: Theme.tertiary
                                }
                            }
                        }
                    }
                }
            }
        }

        GuideSection {
            title: "What this computer is for"
            note: "Kestrova protects the tools of your trade. A plugin scan, a build cache or a year of price history "
                + "rebuilds by itself, so it looks disposable — but if it goes, the next time you open the app it has "
                + "to do all that work again, and Kestrova will not offer to remove it. Choose as many as apply: there "
                + "is no first or second here, because a cache costs you the same to lose whether you use that app "
                + "daily or on Sundays. Where several apply to the same file, the most careful answer wins."
            ColumnLayout {
                width: parent.width
                spacing: 10
                FlowRow {
                    objectName: "guideUseChips"
                    Layout.fillWidth: true
                    spacing: 10
                    lineSpacing: 10
                    Repeater {
                        model: root.onboarding.useRows
                        delegate: ChoiceChip {
                            required property var modelData
                            title: modelData.title
                            detail: modelData.detail
                            symbol: modelData.symbol
                            isOn: root.onboarding.uses.indexOf(modelData.raw) >= 0
                            onPicked: {
                                const now = root.onboarding.uses.slice()
                                const at = now.indexOf(modelData.raw)
                                if (at >= 0) now.splice(at, 1); else now.push(modelData.raw)
                                root.onboarding.setUses(now)
                            }
                        }
                    }
                }
                Caption {
                    objectName: "usesFootnote"
                    text: guide.footnote(root.onboarding.uses.length)
                }
            }
        }

        GuideSection {
            title: "How much Kestrova says"
            note: "These were once part of the welcome. They live here instead, because a preference you meet the day "
                + "it matters is easier to answer than one asked before you had seen the app."
            ColumnLayout {
                width: parent.width
                spacing: 12
                ColumnLayout {
                    spacing: 4
                    Switch {
                        text: "Explain each screen the first time I open it"
                        checked: guide.explaining
                        onToggled: guide.explaining = checked
                    }
                    Caption {
                        text: "One plain sentence at the top of a section you have never opened, saying what it is and "
                            + "what normal looks like. It never appears on the same section twice."
                    }
                }
                ColumnLayout {
                    spacing: 4
                    Switch {
                        text: "Warn me when something needs attention"
                        checked: guide.alerts
                        onToggled: guide.alerts = checked
                    }
                    Caption {
                        text: "Processor load, memory pressure, a filling disk, swap use, AI spend and Kestrova's own "
                            + "health. Warnings show as banners in the window and as desktop notifications (each at "
                            + "most once every 15 minutes, while notifications are allowed in Settings)."
                    }
                }
            }
        }

        GuideSection {
            title: "What Kestrova will offer to remove"
            note: "Whatever this is set to, everything Kestrova removes goes to the Trash first and can be put back, and "
                + "it refuses to touch your own files. This only changes how much it puts in front of you."
            ColumnLayout {
                width: parent.width
                spacing: 10
                RowLayout {
                    objectName: "ceilingPicker"
                    Layout.maximumWidth: 420
                    spacing: 0
                    LayoutRepeater {
                        model: ["Rebuilds", "Slow to rebuild", "Holds state"]
                        delegate: Button {
                            id: segment
                            required property int index
                            required property string modelData
                            Layout.fillWidth: true
                            text: segment.modelData
                            // Shown from the setting alone, so a ceiling this page cannot pick selects none.
                            highlighted: guide.ceiling === segment.index
                            onClicked: guide.ceiling = segment.index
                        }
                    }
                }
                Caption { objectName: "ceilingExplanation"; text: guide.ceilingExplanation }
            }
        }

        GuideSection {
            title: "Start over"
            note: "Shows the welcome again — the two questions and the first clean. Your answers are kept, so it starts "
                + "from what you said last time."
            Button {
                objectName: "showWelcomeAgain"
                text: "Show the welcome again"
                onClicked: root.onboarding.restartWelcome()
            }
        }

        Item { implicitHeight: root.gap }
    }
}
