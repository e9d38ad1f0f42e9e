import QtQuick
import QtTest
import Kestrova.Network

Item {
    id: top
    width: 1000
    height: 700

    Component {
        id: viewComponent
        NetworkView {
            anchors.fill: parent
            network: testNetwork // qmllint disable unqualified
            packets: testPackets // qmllint disable unqualified
        }
    }

    SignalSpy { id: samples; target: testNetwork; signalName: "sampleChanged" } // qmllint disable unqualified
    SignalSpy { id: changes; signalName: "changed" }

    Component {
        id: emptyComponent
        NetworkView { anchors.fill: parent }
    }

    TestCase {
        name: "NetworkView"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function find(item, name) {
            if (!item) return null
            if (item.objectName === name) return item
            const kids = item.children
            for (let i = 0; i < kids.length; ++i) {
                const found = find(kids[i], name)
                if (found) return found
            }
            return null
        }

        // A pass changes the tiles' values and histories in place: each tile and card keeps its item.
        function test_passesKeepTilesAndCards() {
            let view = createTemporaryObject(viewComponent, top)
            verify(view)
            const tile = find(view, "tile_Download")
            verify(tile)
            for (let i = 0; i < 3; ++i) testFeed.pass() // qmllint disable unqualified
            verify(find(view, "tile_Download") === tile, "the tile kept its item")
            view.pane = 1
            tryVerify(() => find(view, "interfaceCard_lo") !== null, 5000)
            const card = find(view, "interfaceCard_lo")
            testFeed.pass() // qmllint disable unqualified
            verify(find(view, "interfaceCard_lo") === card, "the card kept its item")
        }

        // The cards go busiest first: when two interfaces swap places, each card keeps its interface.
        function test_cardsFollowTheirInterfaceWhenTheOrderChanges() {
            const view = createTemporaryObject(viewComponent, top)
            view.pane = 1
            testFeed.setPackets("lo", 1000) // qmllint disable unqualified
            testFeed.setPackets("dummy0", 1010) // qmllint disable unqualified
            wait(20)
            testFeed.pass() // qmllint disable unqualified
            tryVerify(() => find(view, "interfaceCard_dummy0") !== null, 5000)
            const lo = find(view, "interfaceCard_lo")
            const dummy = find(view, "interfaceCard_dummy0")
            verify(lo && dummy && lo !== dummy)
            tryVerify(() => lo.y > dummy.y, 5000)
            testFeed.setPackets("lo", 100000) // qmllint disable unqualified
            testFeed.setPackets("dummy0", 1020) // qmllint disable unqualified
            wait(20)
            testFeed.pass() // qmllint disable unqualified
            tryVerify(() => find(view, "interfaceCard_lo").y < find(view, "interfaceCard_dummy0").y, 5000)
            verify(find(view, "interfaceCard_lo") === lo, "lo kept its card")
            verify(find(view, "interfaceCard_dummy0") === dummy, "dummy0 kept its card")
            compare(lo.modelData.key, "lo")
            testFeed.setPackets("lo", 10) // qmllint disable unqualified
            testFeed.setPackets("dummy0", 0) // qmllint disable unqualified
            testFeed.pass() // qmllint disable unqualified
        }

        function test_searchIsSharedAndResetWhenReopened() {
            let view = createTemporaryObject(viewComponent, top)
            verify(view)
            compare(view.pane, 0)
            tryVerify(() => testNetwork.processes.length === 1, 5000) // qmllint disable unqualified
            view.pane = 2
            const connectionsField = find(view, "connectionsSearch")
            connectionsField.forceActiveFocus()
            keyClick("x")
            compare(view.search, "x")
            view.pane = 3
            compare(find(view, "processesSearch").text, "x")
            compare(find(view, "processesPane").model.count, 1)
            view.pane = 0
            view.pane = 2
            compare(find(view, "connectionsSearch").text, "x")
            view.destroy()
            wait(0)
            view = createTemporaryObject(viewComponent, top)
            compare(view.pane, 0)
            compare(view.search, "")
        }

        // Thousands of sockets make tens of megabytes of rows: a pane not on show builds none and follows
        // no samples, and has the last sample's rows as soon as it shows.
        function test_connectionRowsOnlyWhileOnShow() {
            const view = createTemporaryObject(viewComponent, top)
            tryVerify(() => testNetwork.processes.length === 1, 5000) // qmllint disable unqualified
            const model = find(view, "connectionsPane").model
            verify(!model.shown)
            compare(model.rows.length, 0)
            samples.clear()
            changes.target = model
            changes.clear()
            testFeed.pass() // qmllint disable unqualified
            tryCompare(samples, "count", 1, 5000)
            compare(changes.count, 0)
            view.pane = 2
            verify(model.shown)
            compare(model.rows.length, 1)
            tryVerify(() => find(view, "connectionName") !== null, 5000)
            testFeed.pass() // qmllint disable unqualified
            tryCompare(samples, "count", 2, 5000)
            verify(changes.count > 1)
            view.pane = 0
            compare(model.rows.length, 0)
            changes.target = null
        }

        function test_markupNameIsPlainText() {
            const view = createTemporaryObject(viewComponent, top)
            view.pane = 3
            tryVerify(() => find(view, "processName") !== null, 5000)
            const label = find(view, "processName")
            compare(label.text, "<b>x</b>")
            compare(label.textFormat, Text.PlainText)
            verify(label.contentWidth > 30) // the tags are drawn, not applied
        }

        function test_withoutMonitorsEveryPaneShowsItsEmptyText() {
            const view = createTemporaryObject(emptyComponent, top)
            verify(view)
            view.pane = 1
            verify(find(view, "readingText").visible)
            verify(!find(view, "idleSwitch").visible)
            view.pane = 2
            compare(find(view, "connectionsPane").model.emptyHeadline, "Nothing established")
            view.pane = 3
            compare(find(view, "processesPane").model.emptyHeadline, "No traffic")
            compare(find(view, "processesCount").text, "0 shown")
            verify(find(view, "processesEmpty").visible)
            view.pane = 0
        }

        function test_interfacesWithoutCountersAndEmptyTexts() {
            const view = createTemporaryObject(viewComponent, top)
            view.pane = 1
            const idle = find(view, "idleSwitch")
            tryVerify(() => idle.visible, 5000)
            compare(idle.text, "1 idle interface hidden")
            view.pane = 2
            const pane = find(view, "connectionsPane")
            pane.model.search = "zz"
            compare(pane.model.emptyHeadline, "No match")
            compare(pane.model.emptyMessage, "No socket matches “zz”.")
            verify(find(view, "connectionsEmpty").visible)
        }
    }
}
