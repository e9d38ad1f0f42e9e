pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Progression

// "Noticed today": at most three objectives of the day, each opening its section; nothing at all when
// the board is empty.
ColumnLayout {
    id: root
    objectName: "noticedToday"
    property alias model: board
    signal sectionRequested(string section)

    visible: rows.count > 0
    spacing: 8

    NoticedTodayModel { id: board }
    KeyedListModel {
        id: rows
        key: "id"
        values: board.rows
    }

    RowLayout {
        Layout.fillWidth: true
        ArcadeLabel { text: "Noticed today"; size: 10 }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "noticedHeader"
            text: board.header
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
    }
    LayoutRepeater {
        model: rows
        ObjectiveRow {
            required property var modelData
            Layout.fillWidth: true
            objectName: "objective-" + modelData.id
            title: modelData.title
            detail: modelData.detail
            symbol: modelData.symbol
            sectionTitle: modelData.sectionTitle
            tint: modelData.tint
            isDone: modelData.isDone
            onClicked: root.sectionRequested(modelData.section)
        }
    }
}
