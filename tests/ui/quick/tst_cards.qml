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
    // A 155-digit value in a tile that sizes itself, and beside a button in a row of fixed width.
    MetricTile { id: absurd; y: 140; title: "Composite"; value: "9".repeat(155) }
    Row {
        id: beside
        y: 140
        x: 220
        width: 360
        MetricTile { id: squeezed; width: beside.width - 80; title: "Composite"; value: "9".repeat(155) }
        Item { id: besideButton; width: 80; height: 20 }
    }
    CardLabel { id: label; y: 200; text: "cpu"; symbol: "cpu" }
    CardBackground { id: unpadded; y: 240; density: UIDensity.Compact; padding: 0; Item { implicitWidth: 10; implicitHeight: 10 } }
    CardBackground { id: compactCard; x: 100; y: 240; density: UIDensity.Compact; Item { implicitWidth: 10; implicitHeight: 10 } }
    CardBackground { id: highlighted; x: 200; y: 240; highlight: "red"; Item { implicitWidth: 10; implicitHeight: 10 } }

    // A card on a grey page, to read its look off the pixels.
    Rectangle {
        id: page
        x: 420; y: 20; width: 170; height: 110
        color: "#808080"
        CardBackground { id: looked; x: 20; y: 20; width: 120; height: 60; highlight: "red"; Item {} }
    }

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

        // However long the number, the tile asks for about what ten digits take, and the text is cut to
        // the tile rather than drawn past it.
        function test_anAbsurdValueNeitherWidensTheTileNorSpillsOutOfIt() {
            verify(absurd.implicitWidth < 400, "implicit width " + absurd.implicitWidth)
            var text = findChild(findChild(squeezed, "tileValue"), "currentText")
            verify(text.truncated)
            verify(text.width <= squeezed.width)
            compare(besideButton.x + besideButton.width, beside.width)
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

        // The card's look is drawn where the shapes drew it: the fill inside, the cut top-left corner
        // showing the page, the outline on the edge, the bracket on the square top-right corner and the
        // shadow below the bottom edge.
        function test_cardLook() {
            waitForRendering(page)
            const image = grabImage(page)
            const x = looked.x, y = looked.y, w = looked.width, h = looked.height
            const fill = image.pixel(x + w / 2, y + h / 2)
            compare(fill, Theme.secondaryBackground, "the fill")
            compare(image.pixel(x + 1, y + 1), Qt.rgba(0.5019607843137255, 0.5019607843137255, 0.5019607843137255, 1),
                    "the cut corner shows the page")
            verify(image.pixel(x + w - 1, y + 3).r > image.pixel(x + w - 1, y + 3).g + 0.2, "a red bracket at the top right")
            verify(image.pixel(x + w / 2, y).g < fill.g - 0.05, "the outline on the top edge")
            verify(image.pixel(x + w / 2, y + h + 1).g < 0.5 - 0.005, "the shadow below the card")
            compare(image.pixel(x + w / 2, y + h + 8), Qt.rgba(0.5019607843137255, 0.5019607843137255, 0.5019607843137255, 1),
                    "nothing past the shadow")
        }

        function test_cardPaddingAndHighlight() {
            compare(unpadded.padding, 0)
            compare(compactCard.padding, 10)
            var outline = findChild(highlighted, "outline")
            compare(outline.outlineWidth, 1.5)
            fuzzyCompare(outline.outlineColor.a, 0.45, 0.01)
            compare(outline.bracketWidth, 1.6)
            compare(findChild(compactCard, "outline").outlineWidth, 1)
        }
    }
}
