pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.AIUsage

// The provider accounts of the AI usage settings: one row a provider, with its look-back, key and
// status, and the sync controls.
ColumnLayout {
    id: group
    required property ProviderAccountsModel providers
    // Where "Replace Key…" asks for the new key.
    required property ReplaceKeyDialog replaceKeyDialog
    Layout.fillWidth: true
    spacing: 8
    GroupTitle { text: "Provider accounts" }
    HelpText { text: group.providers.providerHelp }
    PlainLabel {
        objectName: "noProviders"
        visible: group.providers.providerRows.length === 0
        text: "No providers configured."
        font.family: Theme.fontFamily
        font.pixelSize: Theme.calloutSize
        color: Theme.tertiary
    }
    LayoutRepeater {
        model: group.providers.providerRows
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
                    onToggled: group.providers.setProviderEnabled(accountRow.modelData.id, checked)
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
                    onValueModified: group.providers.setLookbackDays(accountRow.modelData.id, value)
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
                    onClicked: group.replaceKeyDialog.show(accountRow.modelData.id, accountRow.modelData.name)
                }
                RemoveButton {
                    objectName: "removeProvider"
                    tip: "Remove this provider and delete its key from the login keyring."
                    Accessible.name: "Remove provider " + accountRow.modelData.name
                    onClicked: group.providers.removeProvider(accountRow.modelData.id)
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
            onClicked: group.providers.isAddingProvider = true
        }
        Item { Layout.fillWidth: true }
        BusyIndicator {
            objectName: "syncIndicator"
            visible: group.providers.isRefreshing
            running: visible
            implicitWidth: 18
            implicitHeight: 18
        }
        PlainLabel {
            objectName: "syncText"
            visible: text !== ""
            text: group.providers.syncText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.tertiary
        }
        Button {
            objectName: "syncNow"
            text: "Sync Now"
            enabled: group.providers.canSync
            onClicked: group.providers.syncNow()
        }
    }
}
