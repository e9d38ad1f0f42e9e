import QtQuick
import QtTest
import Kestrova.Fleet

Item {
    id: root
    width: 1000
    height: 800

    FleetView {
        id: view
        anchors.fill: parent
        // qmllint disable unqualified
        monitor: feed.monitor
        broadcaster: feed.broadcaster
        // qmllint enable unqualified
    }

    TestCase {
        name: "FleetView"
        when: windowShown

        function item(name) { return findChild(view, name) }

        function test_firstStartGenerateTypingAndClearing() {
            const field = item("tokenField")
            // First start with nothing stored, once the keyring has answered.
            tryVerify(() => view.section.tokenLoaded, 5000)
            verify(!item("keyringWait").visible)
            compare(field.text, "")
            verify(item("generateButton").enabled)
            verify(!item("copyButton").enabled)
            verify(!item("broadcastSwitch").enabled)
            compare(item("broadcastStatus").text, "Set a token to enable broadcasting")
            verify(!item("totalsRow").visible)
            compare(item("discoveryStatus").text, "Discovery is off until you set a pairing token.")

            // Generate fills, stores and starts discovery.
            mouseClick(item("generateButton"))
            verify(/^[0-9a-f]{32}$/.test(field.text), field.text)
            tryVerify(() => !view.section.waitingForKeyring, 5000)
            compare(feed.stored(), field.text)
            tryVerify(() => feed.browsing(), 5000)
            verify(item("copyButton").enabled)
            verify(item("broadcastSwitch").enabled)
            compare(item("broadcastStatus").text, "Not broadcasting")
            compare(item("discoveryStatus").text, "Looking for other computers…")

            // Typing is saved once it stops.
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            verify(feed.stored() !== "ab")
            tryVerify(() => feed.stored() === "ab", 2000)

            // Clearing with Return saves at once: the token goes, and so do discovery and the controls.
            field.selectAll()
            keyClick(Qt.Key_Delete)
            keyClick(Qt.Key_Return)
            tryVerify(() => !view.section.waitingForKeyring, 5000)
            compare(feed.stored(), "")
            tryVerify(() => !feed.browsing(), 5000)
            verify(!item("broadcastSwitch").enabled)
            compare(item("broadcastStatus").text, "Set a token to enable broadcasting")
            compare(item("discoveryStatus").text, "Discovery is off until you set a pairing token.")
        }
    }
}
