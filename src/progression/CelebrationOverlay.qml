pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI
import Kestrova.Progression

// The pending celebrations as cards in the window's top-right corner, newest at the top, each keyed by
// its celebration's id so a card keeps its own state while others come and go.
Item {
    id: root
    objectName: "celebrationOverlay"
    property RigProgress rig: null
    readonly property int count: cards.count

    // Four cards at most; the list lets presses between and below them through to the page.
    width: 360
    height: 600

    KeyedListModel {
        id: cards
        key: "id"
        values: root.rig ? root.rig.celebrations : []
    }

    ListView {
        id: list
        objectName: "celebrationList"
        anchors.fill: parent
        anchors.margins: 14
        spacing: 8
        interactive: false
        model: cards
        // Cards slide in from and out to the right edge; the rest close up. A celebration always moves, Reduce
        // Motion or not: the card is the moment itself.
        add: Transition {
            NumberAnimation { property: "x"; from: list.width; duration: Motion.snappySpringDuration; easing: Motion.snappySpring }
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.snappySpringDuration }
        }
        remove: Transition {
            NumberAnimation { property: "x"; to: list.width; duration: Motion.snappySpringDuration; easing: Motion.snappySpring }
            NumberAnimation { property: "opacity"; to: 0; duration: Motion.snappySpringDuration }
        }
        displaced: Transition {
            NumberAnimation { property: "y"; duration: Motion.snappySpringDuration; easing: Motion.snappySpring }
        }
        delegate: CelebrationCard {
            required property var modelData
            width: ListView.view.width
            celebrationId: modelData.id
            title: modelData.title
            detail: modelData.detail
            symbol: modelData.symbol
            grade: modelData.tint
            onDismissed: id => { if (root.rig) root.rig.dismiss(id) }
        }
    }
}
