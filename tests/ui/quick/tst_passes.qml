pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtTest
import Kestrova.UI

// Passes change values, not delegates: rows keep their items, and the kit's bars move through the
// values between the old figure and the new one instead of being rebuilt at the new one.
Item {
    width: 400
    height: 600

    Repeater {
        id: rows
        model: KeyedListModel { id: keyed; key: "id" }
        Item { required property var modelData; property real value: modelData.value }
    }
    CoreBars {
        id: bars
        y: 100
        barHeight: 40
        clusters: [{ "name": "Cores", "cores": [0, 1] }]
        usages: [10, 10]
    }

    // The two shapes every converted list takes: a scrolled ListView with a current row, and a Repeater
    // of cards inside a layout inside a scrolled Flickable.
    ListView {
        id: passList
        y: 200
        width: 200
        height: 200
        clip: true
        model: KeyedListModel { id: passRows; key: "id" }
        delegate: Rectangle {
            required property var modelData
            width: ListView.view.width
            height: 20
            property real value: modelData.value
        }
    }
    Flickable {
        id: passFlick
        y: 400
        width: 200
        height: 200
        contentHeight: passColumn.implicitHeight
        ColumnLayout {
            id: passColumn
            width: passFlick.width
            GridLayout {
                columns: 2
                Layout.fillWidth: true
                Repeater {
                    id: passCards
                    model: KeyedListModel { id: passCardRows; key: "id" }
                    delegate: Rectangle {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredHeight: 20
                        property real value: modelData.value
                    }
                }
            }
        }
    }

    function findFill(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findFill(item.children[i], name)
            if (found) return found
        }
        return null
    }

    TestCase {
        name: "Passes"
        when: windowShown

        function test_keyedRowsKeepTheirItems() {
            keyed.values = [{ "id": "a", "value": 1 }, { "id": "b", "value": 2 }]
            const b = rows.itemAt(1)
            keyed.values = [{ "id": "b", "value": 5 }, { "id": "c", "value": 3 }]
            compare(rows.count, 2)
            verify(rows.itemAt(0) === b, "the row keyed b kept its item")
            compare(b.value, 5)
        }

        function passRowsOf(n) {
            const out = []
            for (let i = 0; i < n; ++i) out.push({ "id": "r" + i, "value": i })
            return out
        }
        // Three passes: one adds a row, one removes a row, one moves a row; each also changes a value.
        function passesOf(rows) {
            const added = rows.concat([{ "id": "new", "value": 1 }])
            added[22] = { "id": "r22", "value": 220 }
            const removed = added.filter(r => r.id !== "r50")
            const moved = removed.slice()
            const r58 = moved.splice(moved.findIndex(r => r.id === "r58"), 1)[0]
            moved.splice(55, 0, r58)
            return [added, removed, moved]
        }

        function test_passesKeepScrollSelectionAndDelegates_data() {
            return [{ tag: "list view" }, { tag: "cards in a layout" }]
        }
        function test_passesKeepScrollSelectionAndDelegates(data) {
            const list = data.tag === "list view"
            const model = list ? passRows : passCardRows
            model.values = passRowsOf(60)
            const view = list ? passList : passFlick
            if (list) passList.forceLayout()
            view.contentY = 300
            if (list) passList.currentIndex = 30
            const item = i => list ? passList.itemAtIndex(i) : passCards.itemAt(i)
            const kept = []
            for (let i = 20; i < 35; ++i) kept.push(item(i))
            for (const pass of passesOf(passRowsOf(60))) {
                model.values = pass
                if (list) passList.forceLayout()
                compare(view.contentY, 300, "the scroll position stayed")
                if (list) compare(model.get(passList.currentIndex).id, "r30", "the selected row stayed selected")
                for (let i = 20; i < 35; ++i) {
                    const at = pass.findIndex(r => r.id === "r" + i)
                    verify(item(at) === kept[i - 20], "row r" + i + " kept its delegate")
                }
            }
            const r22 = passesOf(passRowsOf(60))[2].findIndex(r => r.id === "r22")
            compare(item(r22).value, 220, "a changed value reached its delegate")
        }

        function test_coreBarsAnimateThroughInBetweenValues() {
            verify(!Motion.still) // the private test bus has no desktop portal
            const fill = findFill(bars, "fill0")
            verify(fill !== null)
            const from = fill.height
            bars.usages = [90, 10]
            verify(findFill(bars, "fill0") === fill, "the bar kept its item across the pass")
            const to = 0.9 * 40
            let between = false
            for (let i = 0; i < 40 && !between; ++i) {
                wait(20)
                between = fill.height > from + 1 && fill.height < to - 1
                verify(Number.isInteger(fill.height), "whole pixels on the way: " + fill.height)
            }
            verify(between, "the bar passed through an in-between height")
            tryCompare(fill, "height", to, 2000)
        }
    }
}
