pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.AIUsage

// What the providers billed: one block per fetched account (its first five models and the unpriced
// note), then one warning line per stored account whose last fetch failed.
ColumnLayout {
    id: root
    required property AIUsageViewModel model
    spacing: 8

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Text {
            text: "Billed usage pulled from each provider's usage API — covers every machine in the organisation, not just this one."
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
            Layout.fillWidth: true
        }
        BusyIndicator {
            objectName: "providerSpinner"
            visible: root.model.providerRefreshing
            running: visible
            implicitWidth: 16
            implicitHeight: 16
        }
    }

    LayoutRepeater {
        model: KeyedListModel { values: root.model.providerBlocks; key: "id" }
        delegate: ColumnLayout {
            id: block
            required property var modelData
            objectName: "providerBlock"
            spacing: 4
            Layout.fillWidth: true
            Layout.topMargin: 2
            Layout.bottomMargin: 2
            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                SymbolImage {
                    symbol: block.modelData.symbol
                    size: Theme.calloutSize
                    color: Theme.primary
                }
                PlainLabel {
                    text: block.modelData.name
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    font.weight: Font.Medium
                    color: Theme.primary
                    Layout.fillWidth: true
                }
                Text {
                    text: block.modelData.total
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.primary
                }
            }
            Text {
                text: block.modelData.summary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
            }
            LayoutRepeater {
                model: KeyedListModel { values: block.modelData.models; key: "name" }
                delegate: RowLayout {
                    id: line
                    required property var modelData
                    objectName: "providerModel"
                    spacing: 6
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    PlainLabel {
                        objectName: "providerModelName"
                        text: line.modelData.model
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.captionSize
                        color: Theme.primary
                        Layout.fillWidth: true
                    }
                    Text {
                        text: line.modelData.figures
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondary
                    }
                }
            }
            Text {
                objectName: "unpricedNote"
                visible: block.modelData.unpriced !== ""
                text: block.modelData.unpriced
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption2Size
                color: Theme.tertiary
                Layout.fillWidth: true
            }
        }
    }

    LayoutRepeater {
        model: root.model.accountErrors
        delegate: RowLayout {
            id: warning
            required property string modelData
            objectName: "accountError"
            spacing: 6
            Layout.fillWidth: true
            SymbolImage {
                symbol: "exclamationmark.triangle"
                size: Theme.captionSize
                color: Theme.orange
                Layout.alignment: Qt.AlignTop
            }
            PlainLabel {
                text: warning.modelData
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.ink(Theme.orange)
                Layout.fillWidth: true
            }
        }
    }
}
