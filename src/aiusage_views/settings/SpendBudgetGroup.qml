pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.AIUsage

// The spend budget of the AI usage settings: the daily and monthly limits and the warning level.
ColumnLayout {
    id: group
    required property SpendBudgetModel budget
    Layout.fillWidth: true
    spacing: 8
    GroupTitle { text: "Spend budget" }
    HelpText { text: "Raises the same kind of alert as the capacity warnings when spend approaches or passes a limit. Leave a field at zero to skip that period. Nothing is ever stopped or throttled — a running agent is yours to interrupt, not Kestrova's. Needs capacity alerts switched on below." }
    RowLayout {
        spacing: 16
        LayoutRepeater {
            model: [{ label: "Per day", key: "aiDailyBudget" }, { label: "Per month", key: "aiMonthlyBudget" }]
            delegate: RowLayout {
                id: budget
                required property var modelData
                spacing: 6
                PlainLabel {
                    text: budget.modelData.label
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.primary
                }
                TextField {
                    objectName: budget.modelData.key
                    Layout.preferredWidth: 80
                    horizontalAlignment: TextInput.AlignRight
                    font.pixelSize: Theme.calloutSize
                    text: budget.modelData.key === "aiDailyBudget" ? group.budget.dailyBudgetText : group.budget.monthlyBudgetText
                    validator: DoubleValidator { bottom: 0; decimals: 2; notation: DoubleValidator.StandardNotation }
                    Accessible.name: budget.modelData.label + " budget in US dollars"
                    onEditingFinished: group.budget.setBudget(budget.modelData.key, text)
                }
                PlainLabel {
                    text: "USD"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                }
            }
        }
        Item { Layout.fillWidth: true }
    }
    RowLayout {
        spacing: 8
        PlainLabel {
            text: "Warn at"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: Theme.primary
        }
        Slider {
            objectName: "warnSlider"
            Layout.preferredWidth: 160
            from: 50
            to: 95
            stepSize: 5
            snapMode: Slider.SnapAlways
            enabled: group.budget.warnEnabled
            value: group.budget.budgetWarnPercent
            onMoved: group.budget.setWarnPercent(value)
        }
        PlainLabel {
            objectName: "warnText"
            text: group.budget.warnText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: Theme.secondary
        }
    }
    PlainLabel {
        objectName: "spendSummary"
        visible: text !== ""
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: group.budget.spendSummary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.secondary
    }
}
