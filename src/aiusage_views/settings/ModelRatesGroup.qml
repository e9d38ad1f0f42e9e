pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.AIUsage

// The model rates of the AI usage settings: the user's own prices, the models that have none, and
// the editor.
ColumnLayout {
    id: group
    required property ModelRatesModel rates
    Layout.fillWidth: true
    spacing: 8
    GroupTitle { text: "Model rates" }
    HelpText { text: "Kestrova ships list prices for Claude models only — guessing another vendor's pricing would quietly compound a wrong number across every row. Add your own per-million-token rates here and anything matching the prefix gets costed. Your figures also override the built-in ones, in case your contract differs." }
    LayoutRepeater {
        model: group.rates.rateRows
        delegate: RowLayout {
            id: rateRow
            required property var modelData
            objectName: "rateRow"
            Layout.fillWidth: true
            spacing: 8
            PlainLabel {
                objectName: "ratePrefixText"
                Layout.fillWidth: true
                text: rateRow.modelData.prefix
                elide: Text.ElideMiddle
                font.family: "monospace"
                font.pixelSize: Theme.calloutSize
                color: Theme.primary
            }
            PlainLabel {
                text: rateRow.modelData.priceText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
            }
            RemoveButton {
                objectName: "removeRate"
                Accessible.name: "Remove the rate for " + rateRow.modelData.prefix
                onClicked: group.rates.removeRate(rateRow.modelData.id)
            }
        }
    }
    ColumnLayout {
        objectName: "unratedBlock"
        visible: group.rates.unratedModels.length > 0
        Layout.fillWidth: true
        Layout.topMargin: 2
        spacing: 4
        StatusLine {
            Layout.fillWidth: true
            text: group.rates.unratedText
            symbol: "questionmark.circle"
            tone: "orange"
        }
        FlowingChips {
            objectName: "unratedChips"
            Layout.fillWidth: true
            items: group.rates.unratedModels
            onTapped: (item) => group.rates.fillRateEditor(item)
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 2
        spacing: 8
        TextField {
            objectName: "ratePrefix"
            Layout.fillWidth: true
            Layout.maximumWidth: 200
            placeholderText: "gpt-5"
            placeholderTextColor: Theme.tertiary
            Accessible.name: "Model prefix"
            text: group.rates.ratePrefix
            onTextEdited: group.rates.ratePrefix = text
        }
        TextField {
            objectName: "rateInput"
            Layout.preferredWidth: 90
            placeholderText: "1.25"
            placeholderTextColor: Theme.tertiary
            Accessible.name: "$ / M in"
            text: group.rates.rateInput
            onTextEdited: group.rates.rateInput = text
        }
        TextField {
            objectName: "rateOutput"
            Layout.preferredWidth: 90
            placeholderText: "10.00"
            placeholderTextColor: Theme.tertiary
            Accessible.name: "$ / M out"
            text: group.rates.rateOutput
            onTextEdited: group.rates.rateOutput = text
        }
        Button {
            objectName: "setRate"
            text: "Set Rate"
            enabled: group.rates.canSetRate
            onClicked: group.rates.setRate()
        }
        Item { Layout.fillWidth: true }
    }
    PlainLabel {
        objectName: "rateError"
        visible: text !== ""
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: group.rates.rateError
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.ink(Theme.red)
    }
}
