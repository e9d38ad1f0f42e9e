pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI
import Kestrova.Overview

// The force-quit confirmation of a quit flow, shown while the flow waits for it.
Dialog {
    id: dialog
    required property QuitFlow flow
    objectName: "forceQuitDialog"
    anchors.centerIn: parent
    modal: true
    width: 400
    visible: flow.confirming
    title: flow.confirmTitle
    closePolicy: Popup.CloseOnEscape
    // The title holds a name from the system; the dialog's own header would read it as markup.
    header: PlainLabel {
        text: dialog.title
        visible: text !== ""
        elide: Text.ElideRight
        padding: 12
        font.family: Theme.fontFamily
        font.bold: true
        color: Theme.primary
    }
    onRejected: flow.cancel()
    onClosed: flow.confirming = false
    contentItem: PlainLabel {
        text: dialog.flow.confirmMessage
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        color: Theme.primary
    }
    footer: DialogButtonBox {
        // The QML tools of Qt 6.4 do not find the button box's role values; the program does.
        Button {
            objectName: "confirmForceQuit"
            text: "Force Quit"
            enabled: dialog.flow.canConfirm
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole // qmllint disable
            onClicked: {
                dialog.flow.confirm()
                dialog.close()
            }
        }
        Button {
            text: "Cancel"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable
        }
    }
}
