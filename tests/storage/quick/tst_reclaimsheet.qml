pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Kestrova.Storage
import StorageTest

Item {
    id: top
    width: 900
    height: 600

    Component {
        id: sheetComponent
        StorageReclaimSheet { width: 880; height: 580 }
    }

    TestCase {
        name: "ReclaimSheet"
        when: windowShown

        // A sheet over a fresh listing; the names decide the grades (see the fixture).
        function open(rank, names) {
            const reclaimer = ReclaimFixture.review(rank, names)
            tryVerify(() => !reclaimer.isScanning, 30000)
            const sheet = createTemporaryObject(sheetComponent, top, { reclaimer: reclaimer })
            verify(sheet)
            return sheet
        }

        function idOf(sheet, name) {
            const rows = sheet.model.rows
            for (let i = 0; i < rows.rowCount(); ++i) {
                const index = rows.index(i, 0)
                if (rows.data(index, Qt.UserRole + 2) === name) return rows.data(index, Qt.UserRole + 1)
            }
            return ""
        }

        function test_ceilingOpensFromTheLocationRank_data() {
            return [{ tag: "rebuilds", rank: 0, ceiling: 1 }, { tag: "slow", rank: 1, ceiling: 1 },
                    { tag: "holdsState", rank: 2, ceiling: 2 }, { tag: "protected", rank: 3, ceiling: 3 }]
        }
        function test_ceilingOpensFromTheLocationRank(data) {
            const sheet = open(data.rank, ["one"])
            compare(sheet.model.ceiling, data.ceiling)
            compare(findChild(sheet, "ceiling").currentText, sheet.model.ceilingOptions[data.ceiling])
        }

        function test_countAndSelectWhatRebuilds() {
            const sheet = open(0, ["a", "b", "Homebrew/", "app.db", "Cookies"])
            verify(sheet.model.countLine.startsWith("3 of 5 shown · "), sheet.model.countLine)
            verify(sheet.model.countLine.endsWith(" rebuilds itself"))
            compare(sheet.model.selectionSize, 0)  // nothing preselected
            compare(sheet.model.selectedLine, "")
            mouseClick(findChild(sheet, "selectRebuilds"))
            compare(sheet.model.selectionSize, 2)
            verify(sheet.model.selectedLine.startsWith("· 2 selected · "), sheet.model.selectedLine)
            compare(sheet.model.confirmTitle, "Move 2 items to the Trash?")
            verify(sheet.model.confirmAction.startsWith("Move "))
            verify(sheet.model.confirmAction.endsWith(" to Trash"))
            verify(findChild(sheet, "moveToTrash").enabled)
            sheet.model.toggle(idOf(sheet, "a"))
            compare(sheet.model.confirmTitle, "Move 1 item to the Trash?")
        }

        function test_loweringTheCeilingHidesButKeepsTheSelection() {
            const sheet = open(0, ["a", "Homebrew/"])
            sheet.model.setSelected(idOf(sheet, "Homebrew"), true)
            compare(sheet.model.selectedLine.startsWith("· 1 selected"), true)
            sheet.model.ceiling = 0
            compare(sheet.model.countLine.startsWith("1 of 2 shown"), true)
            compare(sheet.model.selectedLine, "")
            verify(findChild(sheet, "clear").enabled)
            verify(!findChild(sheet, "moveToTrash").enabled)
            sheet.model.ceiling = 1
            verify(sheet.model.isSelected(idOf(sheet, "Homebrew")))
            verify(findChild(sheet, "moveToTrash").enabled)
        }

        function test_stateHoldingSelectionWarns() {
            const sheet = open(2, ["a", "app.db"])
            compare(sheet.model.ceiling, 2)
            // The location's own rank lifts "a" too; "app.db" keeps its database reason.
            sheet.model.setSelected(idOf(sheet, "app.db"), true)
            verify(sheet.model.warnsState)
            compare(sheet.model.confirmTitle, "1 of these do not rebuild — continue?")
            compare(sheet.model.confirmAction, "Trash anyway — I know what these are")
            verify(sheet.model.confirmMessage.startsWith("These will not come back on their own:\n\n• app.db — A database file."),
                   sheet.model.confirmMessage)
            compare(sheet.model.stateLine, "1 selected item hold state — they do not come back on their own.")
        }

        function test_onlyProtectedSelected() {
            const sheet = open(0, ["a", "Cookies"])
            sheet.model.ceiling = 3
            sheet.model.setSelected(idOf(sheet, "Cookies"), true)
            compare(sheet.model.selectedLine, "")
            compare(sheet.model.protectedLine, "1 protected item will be skipped — Kestrova does not delete those.")
            verify(!findChild(sheet, "moveToTrash").enabled)
        }

        function test_sevenTrashableNameFiveAndTwoMore() {
            const sheet = open(0, ["p1", "p2", "p3", "p4", "p5", "p6", "p7"])
            sheet.model.selectRebuilds()
            const message = sheet.model.confirmMessage
            verify(message.startsWith("This frees "), message)
            verify(message.endsWith("\n• p3\n• …and 2 more"), message)
            verify(message.indexOf("• p7\n• p6\n• p5\n• p4\n• p3") > 0, message)
        }

        function test_emptyFolderShowsTheEmptyState() {
            const sheet = open(0, [])
            verify(sheet.model.showsEmptyState)
            verify(findChild(sheet, "emptyState").visible)
            compare(sheet.model.countLine, "0 items")
        }

        function test_confirmedTrashHandsOverOnlyTheTrashable() {
            const sheet = open(0, ["keep", "go", "Cookies"])
            sheet.model.ceiling = 3
            sheet.model.setSelected(idOf(sheet, "go"), true)
            sheet.model.setSelected(idOf(sheet, "Cookies"), true)
            const goId = idOf(sheet, "go")
            mouseClick(findChild(sheet, "moveToTrash"))
            tryVerify(() => sheet.confirming)
            const action = findChild(sheet, "confirmAction")
            verify(action.text.startsWith("Move "))
            mouseClick(action)
            tryVerify(() => ReclaimFixture.trashed().indexOf(goId) >= 0, 30000)
            tryVerify(() => !sheet.reclaimer.isTrashing, 30000)
            tryCompare(sheet.model, "selectionSize", 0)
            verify(sheet.model.message.startsWith("Moved 1 item ("), sheet.model.message)
            for (const path of ReclaimFixture.trashed()) verify(!path.endsWith("/Cookies"), path)
        }

        function test_revealOpensTheFolder() {
            const sheet = open(0, ["a"])
            const before = ReclaimFixture.shownFolders()
            mouseClick(findChild(sheet, "reveal"))
            compare(ReclaimFixture.shownFolders(), before + 1)
            compare(sheet.model.revealTargetFor(idOf(sheet, "a")), idOf(sheet, "a"))
        }
    }
}
