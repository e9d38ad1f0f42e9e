pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Kestrova.UI

// A chart's backdrop is one image: its fill, grid and dashed guides must all be in it; so is a panel's frame.
Item {
    width: 120
    height: 120

    Rectangle { anchors.fill: parent; color: "white" }
    ChartBackdrop {
        id: backdrop
        width: 120
        height: 60
        cut: 6
        fillColor: "#200000ff"
        gridSpacing: 16
        gridColor: "black"
        gridWidth: 2
        guideYs: [40.5]
        guideColors: ["red"]
    }

    ArcadePanel {
        id: panel
        x: 10
        y: 70
        width: 100
        height: 40
        tint: "blue"
        fill: "white"
        prominent: true
        padding: 0
    }

    TestCase {
        name: "ArcadePanelFrame"
        when: windowShown

        // The frame is two images now: the outline's outer half, the brackets and the cut corners must
        // all still be where the vector shapes drew them.
        function test_outlineBracketsAndCutCorners() {
            waitForRendering(panel)
            const image = grabImage(panel.parent)
            const blue = p => p.b > p.r + 0.2
            verify(blue(image.pixel(60, 70)), "the outline along the top edge")
            verify(blue(image.pixel(60, 69)), "its outer half, outside the panel")
            compare(image.pixel(11, 71), Qt.rgba(1, 1, 1, 1), "the top-left corner is cut")
            compare(image.pixel(108, 108), Qt.rgba(1, 1, 1, 1), "so is the bottom-right one")
            verify(image.pixel(109, 76).r < image.pixel(109, 100).r - 0.05, "the top-right bracket over the outline")
            verify(!blue(image.pixel(60, 90)), "the inside is the base fill")
        }
    }

    TestCase {
        name: "ChartBackdrop"
        when: windowShown

        function red(p) { return p.r > 0.8 && p.g < 0.3 }

        function test_fillGridAndDashedGuide() {
            waitForRendering(backdrop)
            const image = grabImage(backdrop)
            const fill = image.pixel(8, 8)
            verify(fill.b > fill.r + 0.05, "the tinted fill")
            compare(image.pixel(0, 0), Qt.rgba(1, 1, 1, 1), "the cut corner stays clear")
            verify(image.pixel(16, 8).r < 0.5, "a grid line every 16 points")
            verify(image.pixel(8, 16).r < 0.5)
            // Along the guide: dashes of about four points with gaps between, not one solid line.
            let dashes = 0, gaps = 0
            for (let x = 2; x < 14; ++x) {
                if (red(image.pixel(x, 40))) ++dashes
                else ++gaps
            }
            verify(dashes >= 4 && gaps >= 3, "dashed: " + dashes + " on, " + gaps + " off")
            backdrop.guideYs = []
            waitForRendering(backdrop)
            verify(!red(grabImage(backdrop).pixel(3, 40)), "no guide once it is gone")
        }
    }
}
