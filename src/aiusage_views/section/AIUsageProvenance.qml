pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.AIUsage

// Where the numbers come from, the rescan button with the time of the last scan, and the ledger's error.
Rectangle {
    id: root
    required property AIUsageViewModel model

    radius: 10
    color: Qt.alpha(Theme.quaternary, Theme.quaternary.a * 0.3)
    implicitHeight: column.implicitHeight + 24

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 4
        RowLayout {
            spacing: 6
            SymbolImage {
                symbol: "info.circle"
                size: Theme.calloutSize
                color: Theme.primary
            }
            Text {
                text: "Where these numbers come from"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.calloutSize
                font.weight: Font.Medium
                color: Theme.primary
            }
        }
        Text {
            objectName: "provenanceText"
            text: root.model.provenanceText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            Layout.topMargin: 2
            Button {
                objectName: "rescanButton"
                text: "Rescan transcripts"
                enabled: !root.model.isScanning
                onClicked: root.model.rescan()
            }
            Text {
                objectName: "lastScan"
                visible: root.model.lastScanText !== ""
                text: root.model.lastScanText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.tertiary
            }
            BusyIndicator {
                objectName: "scanSpinner"
                visible: root.model.isScanning
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
        }
        PlainLabel {
            objectName: "ledgerError"
            visible: root.model.ledgerError !== ""
            text: root.model.ledgerError
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.ink(Theme.orange)
            Layout.fillWidth: true
        }
    }
}
