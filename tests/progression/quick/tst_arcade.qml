import QtQuick
import QtTest
import Kestrova.UI
import Kestrova.Progression
import RigTest

// The arcade kit and the rank views, checked in pixels and counts on the software backend.
Item {
    id: root
    width: 400
    height: 300

    Component { id: shapeComp; ArcadeShape { width: 100; height: 30; cut: 40; fillColor: "#ff0000" } }
    Component { id: meterComp; SegmentedMeter { height: 8; tint: "#00ff00" } }
    Component { id: barComp; XPBar { width: 300 } }
    Component { id: revealComp; RankReveal { width: 360; tier: 2; composite: 1234.5 } }
    Component { id: badgeComp; RankBadge {} }

    TestCase {
        name: "Arcade"
        when: windowShown

        function near(actual, expected, what) {
            verify(Math.abs(actual - expected) <= 3 / 255, what + ": " + actual + " vs " + expected)
        }

        function test_chamferedCorners() {
            const shape = createTemporaryObject(shapeComp, root)
            waitForRendering(shape)
            const image = grabImage(shape)
            // The cut is held to half the shorter side (15): top-left and bottom-right are cut away.
            // Red where filled; the white window shows through the cut corners.
            near(image.pixel(2, 2).g, 1, "top-left chamfered")
            near(image.pixel(97, 2).g, 0, "top-right square")
            near(image.pixel(2, 27).g, 0, "bottom-left square")
            near(image.pixel(97, 27).g, 1, "bottom-right chamfered")
        }

        function test_segmentCountsFollowTheWidth_data() {
            return [{ tag: "300", width: 300, count: 32 }, { tag: "100", width: 100, count: 14 },
                    { tag: "20", width: 20, count: 6 }]
        }
        function test_segmentCountsFollowTheWidth(data) {
            const meter = createTemporaryObject(meterComp, root, { width: data.width })
            compare(meter.count, data.count)
        }

        function test_litSegmentsRoundUp() {
            shim.still(true)
            const meter = createTemporaryObject(meterComp, root, { width: 300, segments: 20, fraction: 0.51 })
            waitForRendering(meter)
            compare(meter.lit, 11)
            const image = grabImage(meter)
            const step = meter.segmentWidth + meter.spacing
            near(image.pixel(Math.floor(10 * step + meter.segmentWidth / 2), 4).r, 0, "the 11th is lit (green)")
            verify(image.pixel(Math.floor(11 * step + meter.segmentWidth / 2), 4).r > 0.5, "the 12th is not")
        }

        function test_xpBarFillsAQuarter() {
            const bar = createTemporaryObject(barComp, root, { level: 2, into: 50, span: 200 })
            const meter = findChild(bar, "xpMeter")
            compare(bar.fill, 0.25)
            tryCompare(meter, "lit", Math.ceil(meter.count / 4))
            compare(findChild(bar, "xpAmountFull").text, "50 / 200 XP")
            const empty = createTemporaryObject(barComp, root, { into: 50, span: 0 })
            compare(empty.fill, 0)
        }

        function test_revealIsWholeOnItsFirstFrameWhenStill() {
            shim.still(true)
            const reveal = createTemporaryObject(revealComp, root)
            compare(reveal.opacity, 1)
            compare(reveal.scale, 1)
            compare(findChild(reveal, "revealPoints").text, "1235 points")
            compare(findChild(reveal, "revealTitle").text, "GOLD")
            verify(!findChild(reveal, "personalBest").visible)
        }

        // The pill is shown whole at any width a panel gives, the rank's title whole beside it: where both
        // do not fit with the pill's words, the pill keeps its arrow alone; only below that the title elides.
        function test_personalBestPillStaysWholeOnANarrowPanel_data() {
            return [{ tag: "champion 260", tier: 5, width: 260, words: false, titleWhole: true },
                    { tag: "platinum 280", tier: 3, width: 280, words: false, titleWhole: true },
                    { tag: "bronze 300", tier: 0, width: 300, words: true, titleWhole: true },
                    { tag: "champion 360", tier: 5, width: 360, words: true, titleWhole: true },
                    { tag: "champion 170", tier: 5, width: 170, words: false, titleWhole: false }]
        }
        function test_personalBestPillStaysWholeOnANarrowPanel(data) {
            shim.still(true)
            const reveal = createTemporaryObject(revealComp, root,
                                                 { width: data.width, tier: data.tier, isPersonalBest: true })
            waitForRendering(reveal)
            const pill = findChild(reveal, "personalBest")
            const title = findChild(reveal, "revealTitle")
            verify(pill.visible)
            compare(findChild(reveal, "personalBestWords").visible, data.words)
            const pillBox = pill.mapToItem(reveal, 0, 0, pill.width, pill.height)
            const titleBox = title.mapToItem(reveal, 0, 0, title.width, title.height)
            compare(pill.width, pill.implicitWidth, "the pill keeps its width")
            verify(pillBox.x + pillBox.width <= reveal.width, "pill ends at " + (pillBox.x + pillBox.width))
            verify(titleBox.x + title.contentWidth <= pillBox.x, "the title ends before the pill")
            compare(!title.truncated, data.titleWhole, "title " + title.text + " truncated: " + title.truncated)
        }

        function test_revealSpringsInWithMotion() {
            shim.still(false)
            const reveal = createTemporaryObject(revealComp, root)
            verify(reveal.opacity < 1, "not yet visible on its first frame")
            tryCompare(reveal, "opacity", 1, 2000)
            tryCompare(reveal, "scale", 1, 2000)
        }

        function test_badges() {
            const unranked = createTemporaryObject(badgeComp, root)
            compare(findChild(unranked, "badgeTitle").text, "UNRANKED")
            compare(findChild(unranked, "badgeLine").text, "Run a benchmark")
            const scored = createTemporaryObject(badgeComp, root, { tier: 6, composite: 2600.5 })
            compare(findChild(scored, "badgeTitle").text, "ORVEL")
            compare(findChild(scored, "badgeLine").text, "2601 pts")
            const compact = createTemporaryObject(badgeComp, root, { compact: true })
            verify(!findChild(compact, "badgeLine").visible)
        }

        function cleanup() { shim.still(false) }
    }

    QtObject {
        id: shim
        function still(on) { RigFixture.setSetting("reduceAppMotion", on) }
    }
}
