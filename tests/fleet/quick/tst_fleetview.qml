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

    Component {
        id: cardComponent
        FleetMemberCard {}
    }

    TestCase {
        name: "FleetMemberCard"
        when: windowShown

        // The right edge, in the card, of the furthest visible item under `item`.
        function furthestRight(card, item) {
            let right = 0
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible) continue
                right = Math.max(right, child.mapToItem(card, child.width, 0).x, furthestRight(card, child))
            }
            return right
        }

        function test_fourLongRatesStayInsideTheCard() {
            const wide = "99999999999999999999999999999.9 GB/s"
            const card = createTemporaryObject(cardComponent, root, {
                width: 342,
                member: {
                    name: "evil", state: "stale", stateLabel: "Stale", laptop: true, subtitle: "x", reporting: true,
                    bars: [{title: "CPU", value: "1e308%", fraction: 1, tint: "orange"}],
                    rates: [{text: wide, symbol: "arrow.down"}, {text: wide, symbol: "arrow.up"},
                            {text: "\u2014", symbol: "thermometer"}, {text: "100%", symbol: "battery.50percent"}],
                    summary: "1 processes", services: ""
                }
            })
            waitForRendering(card)
            verify(card.clip)
            const right = furthestRight(card, findChild(card, "memberContent"))
            verify(right <= card.width - 12 + 0.5, right)
        }
    }
}
