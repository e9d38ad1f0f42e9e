pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Kestrova.Storage
import StorageTest

// The Storage section's buttons: a review opens the sheet and Done closes it; a copied command puts the
// checkmark on its own row only.
Item {
    id: top
    width: 1000
    height: 900

    Component {
        id: viewComponent
        StorageView { anchors.fill: parent }
    }

    TestCase {
        name: "StorageView"
        when: windowShown

        function open() {
            const view = createTemporaryObject(viewComponent, top, {
                ledger: ReclaimFixture.storageLedger(), reclaimer: ReclaimFixture.reclaimer() })
            verify(view)
            return view
        }

        // The row buttons whose label is `label`, in page order.
        function actions(item, label, found) {
            if (item.objectName === "rowAction" && item.visible) {
                const row = item.parent.parent
                if (row.row && row.row.actionLabel === label) found.push(item)
            }
            for (let i = 0; i < item.children.length; ++i) actions(item.children[i], label, found)
            return found
        }

        function test_reviewOpensTheSheetAndDoneClosesIt() {
            const view = open()
            const review = actions(view, "Review & Reclaim…", [])
            compare(review.length, 1)
            mouseClick(review[0])
            tryVerify(() => view.model.reviewOpen)
            const sheet = findChild(view, "reviewSheet")
            tryVerify(() => sheet.visible)
            tryVerify(() => !view.reclaimer.isScanning, 30000)
            const done = findChild(sheet.contentItem, "done")
            verify(done)
            tryVerify(() => done.enabled)
            mouseClick(done)
            tryVerify(() => !view.model.reviewOpen)
            tryVerify(() => !sheet.visible)
        }

        function test_theCopyMarkFollowsTheLastCopiedCommand() {
            const view = open()
            const go = actions(view, "go clean -modcache", [])
            const docker = actions(view, "docker system prune", [])
            compare(go.length, 1)
            compare(docker.length, 1)
            mouseClick(go[0])
            compare(ReclaimFixture.clipboardText(), "go clean -modcache")
            compare(go[0].parent.parent.row.copied, true)
            mouseClick(docker[0])
            compare(ReclaimFixture.clipboardText(), "docker system prune")
            compare(actions(view, "go clean -modcache", [])[0].parent.parent.row.copied, false)
            compare(actions(view, "docker system prune", [])[0].parent.parent.row.copied, true)
        }
    }
}
