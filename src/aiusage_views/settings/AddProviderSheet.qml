pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Kestrova.UI
import Kestrova.AIUsage

// The modal sheet that adds a provider account with its admin key. Shown while the settings'
// isAddingProvider is true and built fresh each time: closing forgets every field, the key included.
// The key field never shows what was typed, and the key goes only to the settings' add action.
Popup {
    id: sheet
    required property ProviderAccountsModel accounts
    objectName: "addProviderSheet"
    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: 440
    padding: 20
    anchors.centerIn: parent
    background: Rectangle { color: Theme.window; radius: 10; border.color: Theme.alpha(Theme.primary, 0.15) }

    onOpened: {
        form.reset()
        keyField.clear()
        nameField.forceActiveFocus()
    }
    onClosed: {
        form.reset()
        keyField.clear()
        sheet.accounts.isAddingProvider = false
    }

    Connections {
        target: sheet.accounts
        function onIsAddingProviderChanged() {
            if (sheet.accounts.isAddingProvider) sheet.open()
            else sheet.close()
        }
    }

    AddProviderSheetModel {
        id: form
        accounts: sheet.accounts
        onAdded: sheet.close()
    }

    // Return presses "Add" while it is enabled, from any field. The sheet closes once the keyring has
    // taken the key.
    function pressAdd() {
        if (!form.canAdd) return
        form.add()
    }

    component FieldLabel: PlainLabel {
        Layout.preferredWidth: 64
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        color: Theme.primary
    }

    // The fields carry ids the functions above use, so the content is built at once, not deferred.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 14
        Keys.onReturnPressed: sheet.pressAdd()
        Keys.onEnterPressed: sheet.pressAdd()

        PlainLabel {
            text: "Add Provider"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.title3Size
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        RowLayout {
            spacing: 8
            PlainLabel {
                text: "Provider"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                color: Theme.primary
            }
            LayoutRepeater {
                model: sheet.accounts.kindNames
                delegate: Button {
                    id: segment
                    required property int index
                    required property string modelData
                    objectName: "kind_" + segment.modelData
                    text: segment.modelData
                    checkable: true
                    checked: form.kindIndex === segment.index
                    onClicked: form.kindIndex = segment.index
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            FieldLabel { text: "Label" }
            TextField {
                id: nameField
                objectName: "labelField"
                Layout.fillWidth: true
                placeholderText: form.namePlaceholder
                placeholderTextColor: Theme.tertiary
                Accessible.name: "Label"
                text: form.name
                onTextEdited: form.name = text
                onAccepted: sheet.pressAdd()
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                FieldLabel { text: "API key" }
                TextField {
                    id: keyField
                    objectName: "keyField"
                    Layout.fillWidth: true
                    placeholderText: "API key"
                    placeholderTextColor: Theme.tertiary
                    Accessible.name: "API key"
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    onTextEdited: form.setKey(text)
                    onAccepted: sheet.pressAdd()
                }
            }
            PlainLabel {
                objectName: "keyHelp"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: form.keyHelp
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
            }
            PlainLabel {
                id: link
                text: "Open the provider's admin key settings"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                font.underline: linkHover.hovered
                color: Theme.ink(Theme.accent)
                HoverHandler { id: linkHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: Qt.openUrlExternally(form.adminKeysUrl) }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            PlainLabel {
                text: "Look back"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                color: Theme.primary
            }
            Item { Layout.fillWidth: true }
            SpinBox {
                objectName: "lookbackStepper"
                Layout.preferredWidth: 140
                from: 1
                to: 31
                value: form.lookback
                textFromValue: (value) => value + " days"
                valueFromText: (text) => parseInt(text)
                onValueModified: form.lookback = value
            }
        }
        PlainLabel {
            objectName: "sheetKeyringWait"
            visible: form.isSaving
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: sheet.accounts.keyringWaitText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
        PlainLabel {
            objectName: "sheetError"
            visible: text !== ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: form.error
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.ink(Theme.red)
        }
        PlainLabel {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: form.note
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption2Size
            color: Theme.tertiary
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: sheet.close()
            }
            Button {
                objectName: "addButton"
                text: "Add"
                highlighted: true
                enabled: form.canAdd
                onClicked: sheet.pressAdd()
            }
        }
    }
}
