pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.AIUsage

// The AI Usage group of the settings section: transcript folders, spend budget, model rates and
// provider accounts. Everything it shows and does is the view-model's; folder names, paths, model ids
// and provider messages come from outside and are drawn as plain text.
ColumnLayout {
    id: section
    // The container's services.
    property UsageSourceStore sources
    property TokenLedger ledger
    property ProviderUsageMonitor providerUsage
    readonly property AIUsageSettingsView model: settings
    readonly property AddProviderSheet addProviderSheet: sheet
    readonly property ReplaceKeyDialog replaceKeyDialog: replaceKeyDialog
    objectName: "aiUsageSettings"
    Layout.fillWidth: true
    spacing: 16

    AIUsageSettingsView {
        id: settings
        sources: section.sources
        ledger: section.ledger
        providerUsage: section.providerUsage
    }

    function toneColor(tone: string): color {
        return tone === "orange" ? Theme.orange : tone === "secondary" ? Theme.secondary : Theme.tertiary
    }

    component GroupDivider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.alpha(Theme.primary, 0.1)
    }
    component GroupTitle: PlainLabel {
        font.family: Theme.fontFamily
        font.pixelSize: Theme.subheadlineSize
        font.weight: Font.Medium
        color: Theme.primary
    }
    component HelpText: PlainLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.secondary
    }
    component StatusLine: RowLayout {
        id: line
        property string text
        property string symbol
        property string tone
        spacing: 4
        visible: line.text !== ""
        SymbolImage {
            visible: line.symbol !== ""
            symbol: line.symbol
            size: Theme.caption2Size
            implicitWidth: size
            implicitHeight: size
            color: section.toneColor(line.tone)
            Layout.alignment: Qt.AlignTop
        }
        PlainLabel {
            objectName: "statusText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: line.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption2Size
            color: section.toneColor(line.tone)
        }
    }
    component RemoveButton: ToolButton {
        id: remove
        property string tip
        implicitWidth: 24
        implicitHeight: 24
        hoverEnabled: true
        contentItem: SymbolImage {
            symbol: "minus.circle"
            size: 14
            color: remove.hovered ? Theme.red : Theme.secondary
        }
        background: Item {}
        PlainToolTip {
            visible: remove.hovered && remove.tip !== ""
            delay: 500
            text: remove.tip
        }
    }

    // Transcript folders
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        GroupTitle { text: "Transcript folders" }
        HelpText { text: settings.transcriptHelp }
        LayoutRepeater {
            model: settings.sourceRows
            delegate: ColumnLayout {
                id: sourceRow
                required property var modelData
                objectName: "sourceRow"
                Layout.fillWidth: true
                spacing: 3
                opacity: sourceRow.modelData.isEnabled ? 1 : 0.5
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Switch {
                        objectName: "sourceSwitch"
                        checked: sourceRow.modelData.isEnabled
                        scale: 0.75
                        Layout.preferredWidth: implicitWidth * 0.75
                        Accessible.name: "Read " + sourceRow.modelData.name
                        onToggled: settings.setSourceEnabled(sourceRow.modelData.id, checked)
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        RowLayout {
                            spacing: 6
                            PlainLabel {
                                objectName: "sourceName"
                                text: sourceRow.modelData.name
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.bodySize
                                font.weight: Font.Medium
                                color: Theme.primary
                            }
                            Rectangle {
                                visible: sourceRow.modelData.isBuiltIn
                                implicitWidth: badge.implicitWidth + 10
                                implicitHeight: badge.implicitHeight + 2
                                radius: 6
                                color: Theme.alpha(Theme.primary, 0.07)
                                PlainLabel {
                                    id: badge
                                    anchors.centerIn: parent
                                    text: "built-in"
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.caption2Size
                                    color: Theme.secondary
                                }
                            }
                        }
                        PlainLabel {
                            objectName: "sourcePath"
                            Layout.fillWidth: true
                            text: sourceRow.modelData.path
                            elide: Text.ElideMiddle
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondary
                        }
                    }
                    ComboBox {
                        objectName: "formatPicker"
                        visible: !sourceRow.modelData.isBuiltIn
                        Layout.preferredWidth: 170
                        Layout.preferredHeight: 30
                        model: settings.formatNames
                        currentIndex: sourceRow.modelData.formatIndex
                        font.pixelSize: Theme.captionSize
                        onActivated: (index) => settings.setSourceFormat(sourceRow.modelData.id, index)
                    }
                    RemoveButton {
                        objectName: "removeSource"
                        visible: !sourceRow.modelData.isBuiltIn
                        tip: "Stop reading this folder. Nothing on disk is deleted."
                        Accessible.name: "Stop reading " + sourceRow.modelData.name
                        onClicked: settings.removeSource(sourceRow.modelData.id)
                    }
                }
                StatusLine {
                    Layout.leftMargin: 36
                    Layout.fillWidth: true
                    text: sourceRow.modelData.statusText
                    symbol: sourceRow.modelData.statusSymbol
                    tone: sourceRow.modelData.statusTone
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 2
            Button {
                objectName: "addFolder"
                text: "Add Folder…"
                onClicked: folderDialog.open()
            }
            Item { Layout.fillWidth: true }
            BusyIndicator {
                objectName: "scanIndicator"
                visible: settings.isScanning
                running: visible
                implicitWidth: 18
                implicitHeight: 18
            }
        }
    }

    GroupDivider {}

    // Spend budget
    ColumnLayout {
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
                        text: budget.modelData.key === "aiDailyBudget" ? settings.dailyBudgetText : settings.monthlyBudgetText
                        validator: DoubleValidator { bottom: 0; decimals: 2; notation: DoubleValidator.StandardNotation }
                        Accessible.name: budget.modelData.label + " budget in US dollars"
                        onEditingFinished: settings.setBudget(budget.modelData.key, text)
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
                enabled: settings.warnEnabled
                value: settings.budgetWarnPercent
                onMoved: settings.setWarnPercent(value)
            }
            PlainLabel {
                objectName: "warnText"
                text: settings.warnText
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
            text: settings.spendSummary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
    }

    GroupDivider {}

    // Model rates
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        GroupTitle { text: "Model rates" }
        HelpText { text: "Kestrova ships list prices for Claude models only — guessing another vendor's pricing would quietly compound a wrong number across every row. Add your own per-million-token rates here and anything matching the prefix gets costed. Your figures also override the built-in ones, in case your contract differs." }
        LayoutRepeater {
            model: settings.rateRows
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
                    onClicked: settings.removeRate(rateRow.modelData.id)
                }
            }
        }
        ColumnLayout {
            objectName: "unratedBlock"
            visible: settings.unratedModels.length > 0
            Layout.fillWidth: true
            Layout.topMargin: 2
            spacing: 4
            StatusLine {
                Layout.fillWidth: true
                text: settings.unratedText
                symbol: "questionmark.circle"
                tone: "orange"
            }
            FlowingChips {
                objectName: "unratedChips"
                Layout.fillWidth: true
                items: settings.unratedModels
                onTapped: (item) => settings.fillRateEditor(item)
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
                text: settings.ratePrefix
                onTextEdited: settings.ratePrefix = text
            }
            TextField {
                objectName: "rateInput"
                Layout.preferredWidth: 90
                placeholderText: "1.25"
                placeholderTextColor: Theme.tertiary
                Accessible.name: "$ / M in"
                text: settings.rateInput
                onTextEdited: settings.rateInput = text
            }
            TextField {
                objectName: "rateOutput"
                Layout.preferredWidth: 90
                placeholderText: "10.00"
                placeholderTextColor: Theme.tertiary
                Accessible.name: "$ / M out"
                text: settings.rateOutput
                onTextEdited: settings.rateOutput = text
            }
            Button {
                objectName: "setRate"
                text: "Set Rate"
                enabled: settings.canSetRate
                onClicked: settings.setRate()
            }
            Item { Layout.fillWidth: true }
        }
        PlainLabel {
            objectName: "rateError"
            visible: text !== ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: settings.rateError
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.ink(Theme.red)
        }
    }

    GroupDivider {}

    // Provider accounts
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        GroupTitle { text: "Provider accounts" }
        HelpText { text: settings.providerHelp }
        PlainLabel {
            objectName: "noProviders"
            visible: settings.providerRows.length === 0
            text: "No providers configured."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: Theme.tertiary
        }
        LayoutRepeater {
            model: settings.providerRows
            delegate: ColumnLayout {
                id: accountRow
                required property var modelData
                objectName: "accountRow"
                Layout.fillWidth: true
                spacing: 3
                opacity: accountRow.modelData.isEnabled ? 1 : 0.5
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Switch {
                        objectName: "accountSwitch"
                        checked: accountRow.modelData.isEnabled
                        scale: 0.75
                        Layout.preferredWidth: implicitWidth * 0.75
                        Accessible.name: "Sync " + accountRow.modelData.name
                        onToggled: settings.setProviderEnabled(accountRow.modelData.id, checked)
                    }
                    SymbolImage {
                        symbol: accountRow.modelData.symbol
                        size: 14
                        color: Theme.indigo
                        Layout.preferredWidth: 16
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        PlainLabel {
                            objectName: "accountName"
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            text: accountRow.modelData.name
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.bodySize
                            font.weight: Font.Medium
                            color: Theme.primary
                        }
                        PlainLabel {
                            text: accountRow.modelData.kindName
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondary
                        }
                    }
                    SpinBox {
                        id: lookback
                        objectName: "lookback"
                        // Basic's stepper buttons are 40 wide each: 90 would leave no room for "30d".
                        Layout.preferredWidth: 124
                        Layout.preferredHeight: 30
                        from: 1
                        to: 31
                        value: accountRow.modelData.lookbackDays
                        textFromValue: (value) => value + "d"
                        valueFromText: (text) => parseInt(text)
                        font.pixelSize: Theme.captionSize
                        hoverEnabled: true
                        onValueModified: settings.setLookbackDays(accountRow.modelData.id, value)
                        PlainToolTip {
                            visible: lookback.hovered
                            delay: 500
                            text: "How far back to request. Providers cap daily buckets at 31."
                        }
                    }
                    Button {
                        objectName: "replaceKey"
                        text: "Replace Key…"
                        flat: true
                        font.pixelSize: Theme.captionSize
                        onClicked: replaceKeyDialog.show(accountRow.modelData.id, accountRow.modelData.name)
                    }
                    RemoveButton {
                        objectName: "removeProvider"
                        tip: "Remove this provider and delete its key from the login keyring."
                        Accessible.name: "Remove provider " + accountRow.modelData.name
                        onClicked: settings.removeProvider(accountRow.modelData.id)
                    }
                }
                StatusLine {
                    Layout.leftMargin: 36
                    Layout.fillWidth: true
                    text: accountRow.modelData.statusText
                    symbol: accountRow.modelData.statusSymbol
                    tone: accountRow.modelData.statusTone
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 2
            Button {
                objectName: "addProvider"
                text: "Add Provider…"
                onClicked: settings.isAddingProvider = true
            }
            Item { Layout.fillWidth: true }
            BusyIndicator {
                objectName: "syncIndicator"
                visible: settings.isRefreshing
                running: visible
                implicitWidth: 18
                implicitHeight: 18
            }
            PlainLabel {
                objectName: "syncText"
                visible: text !== ""
                text: settings.syncText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.tertiary
            }
            Button {
                objectName: "syncNow"
                text: "Sync Now"
                enabled: settings.canSync
                onClicked: settings.syncNow()
            }
        }
    }

    PlainLabel {
        objectName: "keyringWait"
        visible: settings.waitingForKeyring
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: settings.keyringWaitText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.secondary
    }
    PlainLabel {
        objectName: "addError"
        visible: text !== ""
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: settings.addError
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.ink(Theme.red)
    }

    FolderDialog {
        id: folderDialog
        title: "Choose a folder containing agent transcripts (.jsonl)."
        acceptLabel: "Add"
        currentFolder: settings.homeFolder
        onAccepted: settings.addFolder(folderDialog.selectedFolder)
    }

    AddProviderSheet {
        id: sheet
        settings: settings
    }

    ReplaceKeyDialog {
        id: replaceKeyDialog
        settings: settings
    }
}
