pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Kestrova.UI

// Passes change values, not delegates: rows keep their items, and the kit's bars move through the
// values between the old figure and the new one instead of being rebuilt at the new one.
Item {
    width: 400
    height: 200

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
