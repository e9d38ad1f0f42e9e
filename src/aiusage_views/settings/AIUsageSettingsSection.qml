pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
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

    TranscriptFoldersGroup { folders: settings.folders }
    GroupDivider {}
    SpendBudgetGroup { budget: settings.budget }
    GroupDivider {}
    ModelRatesGroup { rates: settings.rates }
    GroupDivider {}
    ProviderAccountsGroup {
        providers: settings.providers
        replaceKeyDialog: replaceKeyDialog
    }

    component GroupDivider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.alpha(Theme.primary, 0.1)
    }

    PlainLabel {
        objectName: "keyringWait"
        visible: settings.providers.waitingForKeyring
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: settings.providers.keyringWaitText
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

    AddProviderSheet {
        id: sheet
        accounts: settings.providers
    }

    ReplaceKeyDialog {
        id: replaceKeyDialog
        accounts: settings.providers
    }
}
