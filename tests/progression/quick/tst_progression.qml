import QtQuick
import QtTest
import Kestrova.UI
import Kestrova.Progression
import RigTest

// Celebrations, achievement tiles, the level chips and the day's board over a real engine.
Item {
    id: root
    width: 600
    height: 500

    Component { id: overlayComp; CelebrationOverlay { height: 500 } }
    Component { id: tileComp; AchievementTile { width: 220; title: "Archivist"; detail: "Built 30 snapshots."; xpText: "+220 XP" } }
    Component { id: chipComp; RigHUDChip { width: 196 } }
    Component { id: popoverComp; PopoverLevelChip {} }
    Component { id: boardComp; NoticedTodaySection { width: 500 } }
    Component {
        id: hiddenWindowComp
        Window {
            width: 360; height: 200
            visible: false
            property alias card: card
            CelebrationCard { id: card; title: "Gold"; grade: 2; width: 320 }
        }
    }

    SignalSpy { id: openSpy; signalName: "openRequested" }
    SignalSpy { id: sectionSpy; signalName: "sectionRequested" }

    TestCase {
        name: "Progression"
        when: windowShown

        function cleanup() { RigFixture.setSetting("reduceAppMotion", false) }

        function titles(overlay) {
            const list = findChild(overlay, "celebrationList")
            const out = []
            for (let i = 0; i < list.count; ++i) {
                const card = list.itemAtIndex(i)
                out.push(card ? card.title : "")
            }
            return JSON.stringify(out)
        }

        function test_cardsStackNewestFirstAndCloseThemselves() {
            const rig = RigFixture.freshRig()
            const overlay = createTemporaryObject(overlayComp, root, { rig: rig })
            RigFixture.celebrate(rig, 3)
            tryCompare(overlay, "count", 3)
            const names = rig.celebrations.map(c => c.title)
            // In the engine's order, newest at the top.
            tryVerify(() => titles(overlay) === JSON.stringify(names), 1000, titles(overlay))
            RigFixture.celebrate(rig, 2) // a fifth and a sixth push the oldest out
            tryCompare(overlay, "count", 4)
            tryVerify(() => titles(overlay) === JSON.stringify(rig.celebrations.map(c => c.title)), 1000)
            tryCompare(overlay, "count", 0, 7500)
            compare(rig.celebrations.length, 0)
        }

        function test_aClosedCardLeavesAtOnceAndItsTimerWithIt() {
            const rig = RigFixture.freshRig()
            const overlay = createTemporaryObject(overlayComp, root, { rig: rig })
            RigFixture.celebrate(rig, 1)
            tryCompare(overlay, "count", 1)
            const list = findChild(overlay, "celebrationList")
            waitForRendering(overlay)
            mouseClick(findChild(list.itemAtIndex(0), "celebrationClose"))
            compare(rig.celebrations.length, 0)
            tryCompare(overlay, "count", 0)
            wait(3000)
            RigFixture.celebrate(rig, 1) // raised half-way through the first card's six seconds
            tryCompare(overlay, "count", 1)
            wait(3500) // the closed card's wait would have ended by now; it died with the card
            compare(overlay.count, 1)
            compare(rig.celebrations.length, 1)
        }

        function test_cardTintsFollowTheGrade() {
            const card = createTemporaryObject(Qt.createComponent("qrc:/Kestrova/Progression/CelebrationCard.qml"), root,
                                               { title: "Gold", grade: 2, width: 320 })
            compare(card.tint, RigLooks.gradeColor(2))
            const level = createTemporaryObject(Qt.createComponent("qrc:/Kestrova/Progression/CelebrationCard.qml"), root,
                                                { title: "Level 2", grade: -1, width: 320 })
            compare(level.tint, Theme.cyan)
        }

        function test_aCardRaisedInAHiddenWindowWaitsToBeSeen() {
            const win = createTemporaryObject(hiddenWindowComp, root)
            const timer = findChild(win.card, "dismissTimer")
            verify(!timer.running)
            win.visible = true
            tryCompare(timer, "running", true)
            win.visible = false
            verify(timer.running) // once seen, its six seconds run on
        }

        function test_lockedTilesAreDimmedWithTheirProgress() {
            RigFixture.setSetting("reduceAppMotion", true)
            const locked = createTemporaryObject(tileComp, root, { progress: 0.4, symbol: "lock.fill" })
            // The symbol fades; the texts stay at full strength so they still read.
            compare(locked.opacity, 1)
            compare(findChild(locked, "tileSymbol").opacity, 0.55)
            verify(!locked.prominent)
            const meter = findChild(locked, "tileMeter")
            verify(meter.visible)
            compare(meter.lit, Math.ceil(0.4 * meter.count))
            const none = createTemporaryObject(tileComp, root, { progress: 0 })
            compare(findChild(none, "tileMeter").lit, 0)
            const over = createTemporaryObject(tileComp, root, { progress: 1.7 })
            compare(findChild(over, "tileMeter").lit, findChild(over, "tileMeter").count)
            const unlocked = createTemporaryObject(tileComp, root, { unlocked: true, unlockedText: "Unlocked 3/10/26" })
            compare(findChild(unlocked, "tileSymbol").opacity, 1)
            verify(unlocked.prominent)
            verify(!findChild(unlocked, "tileMeter").visible)
        }

        function test_anAwardSendsUpOneTokenThatLandsWithinASecondAndAHalf() {
            const rig = RigFixture.freshRig()
            const chip = createTemporaryObject(chipComp, root, { rig: rig })
            const button = findChild(chip, "rigChipButton")
            RigFixture.award(rig, 25)
            compare(chip.tokenCount, 1)
            compare(chip.model.flights[0].text, "+25 XP")
            verify(button.pulsing)
            tryCompare(button, "pulsing", false, 500)
            tryCompare(chip, "tokenCount", 0, 1500)
        }

        function test_tenAwardsFlyAtMostEightTokens() {
            const rig = RigFixture.freshRig()
            const chip = createTemporaryObject(chipComp, root, { rig: rig })
            for (let i = 0; i < 10; ++i) RigFixture.award(rig, 1)
            compare(chip.tokenCount, 8)
            tryCompare(chip, "tokenCount", 0, 1500)
        }

        function test_nothingMovesWhenStill() {
            RigFixture.setSetting("reduceAppMotion", true)
            const rig = RigFixture.freshRig()
            const chip = createTemporaryObject(chipComp, root, { rig: rig })
            RigFixture.award(rig, 150)
            compare(chip.tokenCount, 0)
            verify(!findChild(chip, "rigChipButton").pulsing)
            compare(findChild(chip, "chipBar").level, 2) // the bar still updates
        }

        function test_theChipTellsTheLevelAndOpensTheStartSection() {
            const rig = RigFixture.freshRig()
            const chip = createTemporaryObject(chipComp, root, { rig: rig })
            RigFixture.award(rig, 150)
            compare(chip.model.chipTooltip, "Level 2 · 150 XP to the next — open the Rig")
            compare(findChild(chip, "rigChipButton").Accessible.name, chip.model.chipTooltip)
            verify(!findChild(chip, "chipBadge").visible, "no badge before a first benchmark")
            openSpy.target = chip
            openSpy.clear()
            waitForRendering(chip)
            mouseClick(findChild(chip, "rigChipButton"))
            compare(openSpy.count, 1)

            const fresh = createTemporaryObject(popoverComp, root, { rig: RigFixture.freshRig() })
            compare(findChild(fresh, "popoverLevelText").text, "LVL 1")
        }

        function test_boardRowsOpenTheirSectionsAndDoneRowsDim() {
            const rig = RigFixture.freshRig()
            const board = createTemporaryObject(boardComp, root)
            board.model.rig = rig
            tryVerify(() => board.visible)
            const storageRow = findChild(board, "objective-storageScan")
            verify(storageRow !== null)
            compare(storageRow.opacity, 1)
            sectionSpy.target = board
            sectionSpy.clear()
            waitForRendering(board)
            mouseClick(storageRow)
            compare(sectionSpy.count, 1)
            compare(sectionSpy.signalArguments[0][0], "storage")

            RigFixture.recordStorageScan(rig)
            const done = findChild(board, "objective-storageScan")
            tryCompare(done, "opacity", 0.62)
            compare(done.symbol, "checkmark.circle.fill")
            compare(findChild(board, "noticedHeader").text, "1 of 2 acted on")
        }
    }
}
