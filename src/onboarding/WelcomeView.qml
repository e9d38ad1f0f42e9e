pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Cleanup
import Kestrova.Onboarding

// What a new user sees instead of the dashboard: two questions, then the guided first clean. The answers
// go through the onboarding service; the shell shows the dashboard once the brief says the pass is done.
ScrollView {
    id: root
    required property OnboardingService onboarding
    required property CacheManager cache
    readonly property WelcomeFlow flow: welcome

    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    WelcomeFlow { id: welcome; onboarding: root.onboarding }

    component Question: ColumnLayout {
        id: question
        property int number
        property string title
        property string because
        default property alias content: holder.data
        spacing: 10
        RowLayout {
            spacing: 8
            PlainLabel {
                Layout.preferredWidth: 16
                horizontalAlignment: Text.AlignRight
                text: String(question.number)
                font.pixelSize: Theme.captionSize
                font.bold: true
                color: Theme.secondary
            }
            PlainLabel {
                Layout.minimumWidth: 240
                Layout.maximumWidth: 640
                Layout.fillWidth: true
                text: question.title
                wrapMode: Text.Wrap
                font.pixelSize: Theme.title3Size
                font.weight: Font.DemiBold
                color: Theme.primary
            }
        }
        PlainLabel {
            Layout.leftMargin: 24
            Layout.minimumWidth: 240
            Layout.maximumWidth: 640
            Layout.fillWidth: true
            text: question.because
            wrapMode: Text.Wrap
            font.pixelSize: Theme.calloutSize
            color: Theme.secondary
        }
        Item {
            id: holder
            Layout.leftMargin: 24
            Layout.topMargin: 2
            Layout.fillWidth: true
            implicitHeight: childrenRect.height
        }
    }

    Item {
        width: root.availableWidth
        implicitHeight: column.implicitHeight + 60

        ColumnLayout {
            id: column
            width: Math.min(760, parent.width - 68)
            x: Math.max(34, (parent.width - width) / 2)
            y: 30
            spacing: 26

            // The questions until they are answered (or skipped).
            ColumnLayout {
                objectName: "questionsPage"
                visible: !root.onboarding.isComplete
                Layout.fillWidth: true
                spacing: 26

                ColumnLayout {
                    spacing: 8
                    ArcadeLabel { text: "Welcome to Kestrova"; size: 11 }
                    PlainLabel {
                        text: "Two questions, then you're in"
                        font.pixelSize: Theme.largeTitleSize
                        font.weight: Font.DemiBold
                        color: Theme.primary
                    }
                    PlainLabel {
                        Layout.minimumWidth: 260
                        Layout.maximumWidth: 640
                        Layout.fillWidth: true
                        text: "Kestrova watches what this computer is doing and helps you free space safely. Two answers is "
                            + "all it needs to be useful — everything else lives in the Guide, where there is room "
                            + "to explain it."
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.calloutSize
                        color: Theme.secondary
                    }
                }

                Question {
                    Layout.fillWidth: true
                    number: 1
                    title: "What do you use this computer for?"
                    because: "Choose as many as apply — most computers do several of these. Kestrova will stop offering to "
                        + "remove the caches your tools depend on, and it takes the most careful answer of "
                        + "everything you pick."
                    FlowRow {
                        objectName: "useChips"
                        width: parent.width
                        spacing: 10
                        lineSpacing: 10
                        Repeater {
                            model: root.onboarding.useRows
                            delegate: ChoiceChip {
                                required property var modelData
                                title: modelData.title
                                detail: modelData.detail
                                symbol: modelData.symbol
                                isOn: welcome.uses.indexOf(modelData.raw) >= 0
                                onPicked: welcome.toggleUse(modelData.raw)
                            }
                        }
                    }
                }

                Question {
                    Layout.fillWidth: true
                    number: 2
                    title: "What brought you here?"
                    because: "Choose as many as apply. Kestrova opens on the first one, and the Guide keeps all four to hand."
                    FlowRow {
                        objectName: "worryChips"
                        width: parent.width
                        spacing: 10
                        lineSpacing: 10
                        Repeater {
                            model: root.onboarding.worryRows
                            delegate: ChoiceChip {
                                required property var modelData
                                title: modelData.title
                                detail: "Opens " + modelData.sectionTitle
                                symbol: modelData.symbol
                                isOn: welcome.worries.indexOf(modelData.raw) >= 0
                                onPicked: welcome.toggleWorry(modelData.raw)
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 12
                    Button {
                        objectName: "skipSetup"
                        text: qsTr("Skip setup")
                        onClicked: welcome.skipSetup()
                    }
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "continueSetup"
                        text: qsTr("Continue")
                        highlighted: true
                        onClicked: welcome.continueSetup()
                    }
                }
            }

            // The guided first clean, a fresh card each time the questions are completed.
            LayoutRepeater {
                model: root.onboarding.isComplete ? 1 : 0
                delegate: GuidedPassCard {
                    objectName: "guidedPassCard"
                    Layout.fillWidth: true
                    cache: root.cache
                    onDone: welcome.finishGuidedPass()
                    onShowList: {
                        welcome.finishGuidedPass()
                        root.onboarding.openSection("cache")
                    }
                }
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !root.onboarding.isComplete
        onActivated: welcome.continueSetup()
    }
}
