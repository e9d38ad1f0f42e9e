import QtQuick
import Kestrova.UI
import Kestrova.Storage

// The Storage section alone over a seeded home's ledger; tall, so every region shows without scrolling.
Rectangle {
    property alias ledger: view.ledger
    property alias reclaimer: view.reclaimer
    width: 1100
    height: 1560
    color: Theme.window
    StorageView {
        id: view
        anchors.fill: parent
    }
}
