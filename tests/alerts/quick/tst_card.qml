import QtQuick
import QtTest
import Kestrova.Alerts

// One advice card over a plain advice map: the rows it shows, its toggle, its dividers and its impact chip.
Item {
    id: root
    width: 800
    height: 700

    function advice(rowCount, impactText) {
        const rows = []
        for (let i = 0; i < rowCount; ++i)
            rows.push({ id: "/r" + i, title: "Row " + i, subtitle: "", bytesText: "1 MB", hasVerdict: false,
                        verdictRank: 0, verdictReason: "", buttons: [{ label: "Reveal" }] })
        return { id: "storage.downloads", icon: "folder", title: "Large downloads", detail: "Detail",
                 impactText: impactText, hasVerdict: false, verdictRank: 0, verdictReason: "",
                 buttons: [{ label: "Open" }], rows: rows }
    }

    Component {
        id: cardComponent
        AdviceCardView { width: 700 }
    }

    SignalSpy { id: performed; signalName: "performed" }

    TestCase {
        name: "AdviceCard"
        when: windowShown

        function visibleNamed(item, name) {
            const out = []
            const walk = (node) => {
                for (let i = 0; i < node.children.length; ++i) {
                    const c = node.children[i]
                    if (c.objectName === name && c.visible) out.push(c)
                    walk(c)
                }
            }
            walk(item)
            return out
        }

        function make(rowCount, impactText) {
            const card = createTemporaryObject(cardComponent, root, { advice: root.advice(rowCount, impactText) })
            verify(card)
            waitForRendering(card)
            return card
        }

        function test_threeRowsShowAllWithoutToggle() {
            const card = make(3, "")
            compare(visibleNamed(card, "rowTitle").length, 3)
            compare(findChild(card, "rowsToggle").visible, false)
            compare(visibleNamed(card, "rowDivider").length, 2) // between rows only
            compare(findChild(card, "impactChip").visible, false)
        }

        function test_fourRowsToggleBetweenThreeAndAll() {
            const card = make(4, "52 MB")
            const toggle = findChild(card, "rowsToggle")
            compare(visibleNamed(card, "rowTitle").length, 3)
            compare(toggle.text, "Show All 4")
            compare(visibleNamed(card, "rowDivider").length, 2)
            mouseClick(toggle)
            waitForRendering(card)
            compare(visibleNamed(card, "rowTitle").length, 4)
            compare(toggle.text, "Show Fewer")
            compare(visibleNamed(card, "rowDivider").length, 3)
            mouseClick(toggle)
            compare(toggle.text, "Show All 4")
            compare(findChild(card, "impactText").text, "52 MB")
        }

        function test_buttonsReportTheirAdviceRowAndLabel() {
            const card = make(1, "")
            performed.target = card
            performed.clear()
            const buttons = visibleNamed(card, "rowButton").concat(visibleNamed(card, "cardButton"))
            compare(buttons.length, 2)
            for (let b of buttons) mouseClick(b)
            compare(performed.count, 2)
            const args = [performed.signalArguments[0], performed.signalArguments[1]]
            const rowCall = args.find(a => a[2] === "Reveal")
            compare(rowCall[0], "storage.downloads")
            compare(rowCall[1], "/r0")
            compare(args.find(a => a[2] === "Open")[1], "")
        }
    }
}
