pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Kestrova.UI

Item {
    width: 600
    height: 400

    MetricTile { id: bare; width: 200; title: "Disk"; value: "1.2 TB"; symbol: "internaldrive"; history: [5] }
    MetricTile {
        id: full
        x: 220
        width: 200
        title: "CPU"; value: "42.0%"; symbol: "cpu"; fraction: 0.42; history: [1, 2, 3]; detail: "8 cores"
    }
    CardLabel { id: label; y: 200; text: "cpu"; symbol: "cpu" }
    CardBackground { id: unpadded; y: 240; density: UIDensity.Compact; padding: 0; Item { implicitWidth: 10; implicitHeight: 10 } }
    CardBackground { id: compactCard; x: 100; y: 240; density: UIDensity.Compact; Item { implicitWidth: 10; implicitHeight: 10 } }
    CardBackground { id: highlighted; x: 200; y: 240; highlight: "red"; Item { implicitWidth: 10; implicitHeight: 10 } }

    MeterBar { id: overfull; y: 320; width: 100; height: 4; fraction: 1.7 }
    MeterBar { id: negative; y: 330; width: 100; height: 4; fraction: -0.2 }
    MeterBar { id: notANumber; y: 340; width: 100; height: 4; fraction: NaN }
    LiveDot { id: offDot; x: 300; y: 200; size: 10; active: false }
    LiveDot { id: onDot; x: 340; y: 200; size: 10; active: true }
    ArcadePanel { id: compactPanel; x: 300; y: 300; density: UIDensity.Compact; Item { implicitWidth: 10; implicitHeight: 10 } }
    ArcadePanel { id: paddedPanel; x: 400; y: 300; density: UIDensity.Compact; padding: 4; Item { implicitWidth: 10; implicitHeight: 10 } }
    ArcadePanel { id: plainPanel; x: 500; y: 300; Item { implicitWidth: 10; implicitHeight: 10 } }

    TestCase {
        name: "Cards"
        when: windowShown

        function test_tileHidesGaugeSparklineAndDetailWithoutThem() {
            verify(!findChild(bare, "tileGauge").visible)
            verify(!findChild(bare, "tileSparkline").visible)
            verify(!findChild(bare, "tileDetail").visible)
            verify(findChild(bare, "tileValue").visible)
            verify(findChild(full, "tileGauge").visible)
            verify(findChild(full, "tileSparkline").visible)
            verify(findChild(full, "tileDetail").visible)
        }

        function test_labelIsUpperCaseButReadInItsOwnCase() {
            var caption = findChild(label, "caption")
            compare(caption.font.capitalization, Font.AllUppercase)
            compare(caption.Accessible.name, "cpu")
        }

        function test_densityWithoutInjectorIsComfortable() {
            compare(label.density, UIDensity.Comfortable)
            compare(full.padding, 18)
        }

        function test_meterBarMakesItsFractionSafe() {
            compare(overfull.meter.count, 14)
            compare(overfull.meter.lit, 14)
            compare(negative.meter.lit, 0)
            compare(notANumber.meter.lit, 0)
            compare(overfull.meter.spacing, 1.5)
        }

        function test_liveDotKeepsItsFrame() {
            compare(offDot.width, onDot.width)
            compare(offDot.width, 19)
            verify(!findChild(offDot, "ring").visible)
            verify(findChild(onDot, "ring").visible)
            fuzzyCompare(findChild(offDot, "dot").color.a, Theme.secondary.a * 0.45, 0.01)
        }

        function test_arcadePanelPadding() {
            compare(compactPanel.padding, 10)
            compare(paddedPanel.padding, 4)
            compare(plainPanel.padding, 18)
            compare(compactPanel.width, 30)
        }

        function test_cardPaddingAndHighlight() {
            compare(unpadded.padding, 0)
            compare(compactCard.padding, 10)
            var outline = findChild(highlighted, "outline")
            compare(outline.strokeWidth, 1.5)
            fuzzyCompare(outline.strokeColor.a, 0.45, 0.01)
            compare(findChild(highlighted, "brackets").strokeWidth, 1.6)
            compare(findChild(compactCard, "outline").strokeWidth, 1)
        }
    }
}
