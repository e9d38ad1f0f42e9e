pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Disks

// The Drives section: three summary tiles, one card per physical drive, and the footnote. Read is blue,
// write orange. While `onScreen`, the page model re-reads the mounted volumes every 15 s.
ScrollView {
    id: root
    property DriveMonitor monitor: null
    property bool onScreen: true
    readonly property DrivesPageModel page: pageModel

    contentWidth: availableWidth
    clip: true
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    DrivesPageModel {
        id: pageModel
        monitor: root.monitor
        active: root.onScreen
    }

    ColumnLayout {
        width: root.availableWidth
        spacing: 18

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 20
            spacing: 12
            MetricTile {
                objectName: "totalReadTile"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Total Read"
                value: pageModel.totalReadText
                detail: pageModel.drivesDetail
                symbol: "arrow.down.circle.fill"
                tint: Theme.blue
            }
            MetricTile {
                objectName: "totalWriteTile"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Total Write"
                value: pageModel.totalWriteText
                detail: "Combined throughput to hardware"
                symbol: "arrow.up.circle.fill"
                tint: Theme.orange
            }
            MetricTile {
                objectName: "transfersTile"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Transfers"
                value: pageModel.transfersValue
                detail: pageModel.transfersDetail
                symbol: "arrow.left.arrow.right"
                tint: pageModel.transfersTint
            }
        }

        ArcadeEmptyState {
            id: empty
            objectName: "noDrives"
            visible: pageModel.isEmpty
            Layout.fillWidth: true
            headline: "No drives"
            message: "Nothing mounted but the startup disk, or the first sample has not landed yet."
            symbol: "externaldrive.badge.questionmark"
            tint: Theme.orange
        }

        LayoutRepeater {
            model: pageModel.drives
            delegate: DriveCard {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
            }
        }

        ColumnLayout {
            objectName: "footnote"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: -14 // 4 below the cards, not the page's 18
            Layout.bottomMargin: 20
            spacing: 4
            LayoutRepeater {
                model: pageModel.footnote
                delegate: PlainLabel {
                    id: note
                    required property string modelData
                    Layout.fillWidth: true
                    text: note.modelData
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                }
            }
        }
    }
}
