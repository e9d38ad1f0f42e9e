pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.App

// The gate before first use: both documents, the agreement checkbox, "I Agree" and "Decline and Quit".
Item {
    id: root
    required property DashboardModel dashboard
    objectName: "legalAgreementView"
    property string page: "License Agreement"
    property bool agreed: false

    Rectangle { anchors.fill: parent; color: Theme.window }

    ColumnLayout {
        width: Math.min(760, root.width)
        height: root.height
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 14

        ColumnLayout {
            Layout.topMargin: 30
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            spacing: 6
            PlainLabel {
                text: "Before you start"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.largeTitleSize
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            PlainLabel {
                Layout.minimumWidth: 260
                Layout.maximumWidth: 640
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "Please read the License Agreement and the Privacy Policy. In short: Kestrova works on this computer, and it tracks nothing about how you use it."
                font.family: Theme.fontFamily
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
            }
        }

        RowLayout {
            Layout.leftMargin: 30
            Layout.maximumWidth: 360 + 30
            spacing: 0
            Accessible.name: "Document"
            LayoutRepeater {
                model: ["License Agreement", "Privacy Policy"]
                delegate: Button {
                    id: pageButton
                    required property string modelData
                    objectName: "page_" + modelData
                    Layout.fillWidth: true
                    checkable: true
                    checked: root.page === modelData
                    text: modelData
                    implicitHeight: 24
                    onClicked: root.page = modelData
                    background: Rectangle {
                        radius: 5
                        color: pageButton.checked ? Theme.alpha(Theme.blue, 0.85) : Theme.alpha(Theme.primary, 0.07)
                    }
                    contentItem: PlainLabel {
                        text: pageButton.text
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.calloutSize
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: pageButton.checked ? "white" : Theme.primary
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 220
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            radius: 8
            color: Theme.alpha(Theme.quaternary, 0.4)
            LegalTextView {
                dashboard: root.dashboard
                anchors.fill: parent
                name: root.page === "Privacy Policy" ? "PRIVACY" : "EULA"
            }
        }

        CheckBox {
            id: agreeBox
            objectName: "agreeBox"
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            text: "I have read and agree to the License Agreement and the Privacy Policy."
            checked: root.agreed
            onToggled: root.agreed = checked
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            contentItem: PlainLabel {
                leftPadding: agreeBox.indicator.width + agreeBox.spacing
                text: agreeBox.text
                font: agreeBox.font
                wrapMode: Text.Wrap
                color: Theme.primary
                verticalAlignment: Text.AlignVCenter
            }
        }

        RowLayout {
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            Layout.bottomMargin: 30
            Button {
                objectName: "declineButton"
                text: "Decline and Quit"
                onClicked: root.dashboard.declineAndQuit()
            }
            Item { Layout.fillWidth: true }
            Button {
                id: agreeButton
                objectName: "agreeButton"
                text: "I Agree"
                highlighted: true
                enabled: root.agreed
                onClicked: root.dashboard.acceptAgreement()
            }
        }
    }

    // Return is the default action, and only while "I Agree" is available.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: agreeButton.enabled
        onActivated: root.dashboard.acceptAgreement()
    }
}
