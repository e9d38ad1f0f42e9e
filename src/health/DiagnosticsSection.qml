pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Health

// The "Health & diagnostics" panel of the settings: the program's own health as the watchdog last measured
// it, the journals' tails and the four actions.
ColumnLayout {
    id: root
    required property HealthWatchdog watchdog
    objectName: "diagnosticsSection"
    Layout.fillWidth: true
    spacing: 8

    DiagnosticsModel {
        id: model
        watchdog: root.watchdog
    }

    RowLayout {
        spacing: 6
        SymbolImage {
            symbol: "stethoscope"
            size: Theme.headlineSize
            implicitWidth: size
            implicitHeight: size
            color: Theme.primary
        }
        PlainLabel {
            text: "Health & diagnostics"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primary
        }
    }

    RowLayout {
        spacing: 8
        Rectangle {
            objectName: "statusDot"
            implicitWidth: 10
            implicitHeight: 10
            radius: 5
            color: model.statusColor
            Accessible.ignored: true
        }
        PlainLabel {
            objectName: "statusTitle"
            text: model.statusTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            font.weight: Font.DemiBold
            color: Theme.primary
        }
    }

    RowLayout {
        visible: model.previousRunWarning !== ""
        Layout.fillWidth: true
        Layout.minimumWidth: 240
        spacing: 6
        SymbolImage {
            Layout.alignment: Qt.AlignTop
            symbol: "exclamationmark.triangle"
            size: Theme.calloutSize
            implicitWidth: size
            implicitHeight: size
            color: Theme.orange
        }
        PlainLabel {
            objectName: "previousRunWarning"
            Layout.fillWidth: true
            text: model.previousRunWarning
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: Theme.ink(Theme.orange)
        }
    }

    LayoutRepeater {
        model: model.issueLines
        delegate: PlainLabel {
            id: issue
            required property string modelData
            Layout.fillWidth: true
            text: issue.modelData
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: Theme.secondary
        }
    }

    PlainLabel {
        objectName: "readingPlaceholder"
        visible: !model.hasReading
        text: "The first reading arrives within a minute of launch."
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.secondary
    }

    GridLayout {
        objectName: "readingGrid"
        visible: model.hasReading
        columns: 4
        columnSpacing: 18
        rowSpacing: 3
        ReadingLabel { text: "Threads" }
        ReadingValue { text: model.threadsText }
        ReadingLabel { text: "Open files" }
        ReadingValue { text: model.openFilesText }
        ReadingLabel { text: "Memory" }
        ReadingValue { text: model.memoryText }
        ReadingLabel { text: "Running" }
        ReadingValue { text: model.uptimeText }
        ReadingLabel { text: "System commands" }
        ReadingValue { text: model.commandsText }
        ReadingLabel { text: "Longest freeze" }
        ReadingValue { text: model.freezeText }
    }

    PlainLabel {
        Layout.fillWidth: true
        Layout.minimumWidth: 240
        text: "Kestrova checks itself every minute and keeps a short journal on this computer. If it ever freezes or runs low on resources, it saves a snapshot of what it was doing so the cause can be found afterwards. Logs stay small (they discard their oldest entries) and nothing is sent anywhere — you choose whether to share an exported report."
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.secondary
    }

    JournalGroup {
        objectName: "recentErrors"
        visible: model.errorText !== ""
        title: "Recent errors"
        body: model.errorText
    }
    JournalGroup {
        objectName: "recentJournal"
        visible: model.journalText !== ""
        title: "Recent journal"
        body: model.journalText
    }

    FlowRow {
        Layout.fillWidth: true
        spacing: 8
        lineSpacing: 8
        ActionButton {
            objectName: "exportReportButton"
            text: "Export report…"
            tip: "Saves one text file with recent errors and health readings — send it to whoever is fixing the problem."
            // Each time in the home, under a name of this moment.
            onClicked: {
                saveDialog.currentFolder = model.homeFolder
                saveDialog.selectedFile = model.defaultReportFile
                saveDialog.open()
            }
        }
        ActionButton {
            text: "Save a snapshot now"
            tip: "Records what every part of Kestrova is doing right now."
            onClicked: model.captureNow()
        }
        ActionButton {
            objectName: "copyReport"
            text: model.copyTitle
            tip: "Version, system and recent journal, ready to paste into a bug report."
            onClicked: model.copyReport()
        }
        ActionButton {
            text: "Show Files"
            onClicked: model.revealDiagnostics()
        }
    }

    // What the export holds, beside its button: a save dialog's title is one short line.
    PlainLabel {
        objectName: "exportNote"
        text: "The report lists Kestrova's recent errors and health readings. It contains no process names or personal files."
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption2Size
        color: Theme.secondary
        Layout.fillWidth: true
    }

    PlainLabel {
        objectName: "lastSnapshot"
        visible: model.lastSnapshotText !== ""
        text: model.lastSnapshotText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption2Size
        color: Theme.tertiary
    }

    FileDialog {
        id: saveDialog
        objectName: "reportSaveDialog"
        title: "Export Report"
        fileMode: FileDialog.SaveFile
        acceptLabel: "Save"
        nameFilters: ["Text files (*.txt)"]
        onAccepted: model.exportReport(saveDialog.selectedFile)
        onVisibleChanged: if (visible) nameFieldLater.restart()
    }

    // Qt's own save dialog, shown where the desktop offers no file chooser, opens with the keyboard in its
    // folder list, where Return opens the highlighted folder and drops the name. As in a desktop's save
    // dialog, its name field takes the keyboard and Return there saves under the name typed.
    property Item nameField: null
    // Once the dialog has laid itself out, and after the field's own Return has handed the name over.
    Timer { id: nameFieldLater; interval: 0; onTriggered: root.giveReturnToTheName() }
    Timer { id: saveLater; interval: 0; onTriggered: if (saveDialog.visible) saveDialog.accept() }
    function giveReturnToTheName() {
        const field = findNamed(root.Window.contentItem, "fileNameTextField")
        if (!field || !field.visible) return
        if (field !== nameField) {
            nameField = field
            field.accepted.connect(() => saveLater.restart())
        }
        field.forceActiveFocus()
    }
    function findNamed(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findNamed(item.children[i], name)
            if (found) return found
        }
        return null
    }

    component ReadingLabel: PlainLabel {
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.secondary
    }
    component ReadingValue: PlainLabel {
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.primary
    }
    component ActionButton: Button {
        id: button
        property string tip
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        HoverHandler { id: hover }
        PlainToolTip {
            visible: hover.hovered && button.tip !== ""
            text: button.tip
            delay: 500
        }
    }
    component JournalGroup: ColumnLayout {
        id: group
        property string title
        property string body
        property bool expanded: false
        Layout.fillWidth: true
        spacing: 4
        Button {
            flat: true
            text: (group.expanded ? "▾ " : "▸ ") + group.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            onClicked: group.expanded = !group.expanded
        }
        TextEdit {
            visible: group.expanded
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: group.body
            font.family: "monospace"
            font.pixelSize: Theme.caption2Size
            color: Theme.primary
        }
    }
}
