import QtQuick
import QtTest
import Kestrova.AIUsage

Item {
    id: root
    width: 1100
    height: 1400

    AIUsageView {
        id: view
        anchors.fill: parent
        // qmllint disable unqualified
        ledger: feed.ledger
        flow: feed.flow
        providerUsage: feed.providerUsage
        sources: feed.sources
        // qmllint enable unqualified
    }

    TestCase {
        name: "AIUsageView"
        when: windowShown

        function item(name) { return findChild(view, name) }
        function items(parent, name) {
            const found = []
            const walk = (node) => {
                if (node.objectName === name) found.push(node)
                for (let i = 0; i < node.children.length; ++i) walk(node.children[i])
            }
            walk(parent)
            return found
        }

        // Runs first: nothing read yet.
        function test_a_emptyServices() {
            compare(item("tile-Today").value, "$0")
            compare(item("tile-Live").value, "Idle")
            compare(item("tile-Live").detail, "no agent activity")
            compare(item("tile-All time").detail, "0 turns on record")
            verify(!item("dailySpend").visible)
            verify(item("rollup-By model") !== null)
            verify(item("rollup-By agent") === null)
            compare(items(item("rollupCards"), "rollupEmpty").filter(e => e.visible).length, 2)
            verify(item("providerHint").visible)
            verify(!item("providerCard").visible)
            verify(item("connectionsEmpty").visible)
            verify(!item("localServers").visible)
            verify(!item("lastScan").visible)
            verify(item("rescanButton").enabled)
        }

        function test_b_rescanDisabledWhileScanning() {
            feed.writeTranscript()
            const button = item("rescanButton")
            mouseClick(button)
            verify(!button.enabled)
            verify(item("scanSpinner").visible)
            tryVerify(() => button.enabled, 10000)
            verify(!item("scanSpinner").visible)
            verify(item("lastScan").visible)
            verify(item("lastScan").text.startsWith("Last scan "))

            verify(item("dailySpend").visible)
            const labels = items(item("rollup-By model"), "rollupLabel")
            compare(labels.length, 1)
            // A model id that looks like markup is drawn as the characters it holds.
            compare(labels[0].text, "<b>x</b>")
            compare(labels[0].textFormat, Text.PlainText)
            compare(item("tile-All time").detail, "1 turns on record")
        }

        function test_c_switchWritesTheWatchersFlag() {
            const box = item("showAllSwitch")
            verify(!box.checked)
            mouseClick(box)
            verify(feed.showUnrecognised())
            verify(box.checked)
            mouseClick(box)
            verify(!feed.showUnrecognised())
        }

        function test_d_providerCardAndConnections() {
            compare(feed.addProvider(), "")
            tryVerify(() => item("providerCard").visible, 5000)
            verify(!item("providerHint").visible)
            feed.refreshProviders()
            tryVerify(() => items(item("providerCard"), "providerBlock").length === 1, 5000)
            const names = items(item("providerCard"), "providerModelName")
            compare(names.length, 1)
            compare(names[0].text, "<b>x</b>")
            compare(names[0].textFormat, Text.PlainText)
            verify(items(item("providerCard"), "unpricedNote")[0].visible)

            feed.listConnections()
            tryVerify(() => items(item("connectionsCard"), "connectionRow").length === 1, 10000)
            verify(!item("connectionsEmpty").visible)
            const process = items(item("connectionsCard"), "processName")[0]
            compare(process.text, "<b>agent</b>")
            compare(process.textFormat, Text.PlainText)
            verify(items(item("connectionsCard"), "connectionDetail")[0].text.endsWith(" · 1 socket"))
        }
    }
}
