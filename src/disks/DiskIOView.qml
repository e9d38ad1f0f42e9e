pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Disks

// The Disk I/O section: how fast the system reads and writes now, a short history of both, and the
// processes that have done disk input/output, busiest first. Read is orange, write purple.
Item {
    id: root
    property DiskIOMonitor monitor: null
    readonly property DiskIOPageModel page: pageModel

    DiskIOPageModel {
        id: pageModel
        monitor: root.monitor
        searchText: search.text
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 24
            // The rates change on every sample: the two figures are updated in place, not rebuilt in the row.
            LayoutRepeater {
                model: KeyedListModel {
                    key: "objectName"
                    values: [
                        { "objectName": "readRate", "text": pageModel.readRateText, "symbol": "arrow.up.doc", "tint": Theme.orange },
                        { "objectName": "writeRate", "text": pageModel.writeRateText, "symbol": "arrow.down.doc", "tint": Theme.purple }
                    ]
                }
                delegate: RowLayout {
                    id: rate
                    required property var modelData
                    spacing: 6
                    SymbolImage { symbol: rate.modelData.symbol; size: Theme.title2Size; color: rate.modelData.tint }
                    PlainLabel {
                        objectName: rate.modelData.objectName
                        text: rate.modelData.text
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.title2Size
                        color: Theme.ink(rate.modelData.tint)
                    }
                }
            }
            Item { Layout.fillWidth: true }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 4
            RowLayout {
                spacing: 12
                LayoutRepeater {
                    model: [{ "word": "Read", "tint": Theme.orange }, { "word": "Write", "tint": Theme.purple }]
                    delegate: RowLayout {
                        id: key
                        required property var modelData
                        spacing: 4
                        Rectangle { implicitWidth: 8; implicitHeight: 8; radius: 4; color: key.modelData.tint }
                        PlainLabel {
                            text: key.modelData.word
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondary
                        }
                    }
                }
                Item { Layout.fillWidth: true }
            }
            NetworkThroughputChart {
                objectName: "diskChart"
                Layout.fillWidth: true
                Layout.preferredHeight: 100
                downloadValues: pageModel.readHistory
                uploadValues: pageModel.writeHistory
                downloadColor: Theme.orange
                uploadColor: Theme.purple
            }
        }

        TextField {
            id: search
            objectName: "diskSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            placeholderText: "Search processes"
            placeholderTextColor: Theme.tertiary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
        }

        DiskIOTable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            page: pageModel
        }
    }
}
