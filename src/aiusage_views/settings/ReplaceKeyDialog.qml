pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Kestrova.UI
import Kestrova.AIUsage

// Asks for a new admin key for one account. "Save" hands the field to the settings (which keep it only
// in the keyring); any other way out changes nothing. The field is emptied whenever the dialog closes.
Popup {
    id: dialog
    required property ProviderAccountsModel accounts
    property string accountId
    property string accountName
    objectName: "replaceKeyDialog"
    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: 400
    padding: 20
    anchors.centerIn: parent
    background: Rectangle { color: Theme.window; radius: 10; border.color: Theme.alpha(Theme.primary, 0.15) }

    function show(id: string, name: string) {
        dialog.accountId = id
        dialog.accountName = name
        dialog.open()
    }
    function save() {
        dialog.accounts.replaceKey(dialog.accountId, keyField.text)
        dialog.close()
    }

    onOpened: keyField.forceActiveFocus()
    onClosed: keyField.clear()

    // The fields carry ids the functions above use, so the content is built at once, not deferred.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 10
        PlainLabel {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Replace key for " + dialog.accountName
            font.family: Theme.fontFamily
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        PlainLabel {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: dialog.accounts.keyHelpFor(dialog.accountId)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
        TextField {
            id: keyField
            objectName: "replaceKeyField"
            Layout.preferredWidth: 320
            placeholderText: "API key"
            placeholderTextColor: Theme.tertiary
            Accessible.name: "API key"
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            onAccepted: dialog.save()
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                text: "Cancel"
                onClicked: dialog.close()
            }
            Button {
                objectName: "saveKey"
                text: "Save"
                highlighted: true
                onClicked: dialog.save()
            }
        }
    }
}
