pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Kestrova.UI

Rectangle {
    width: 120
    height: 60
    color: "white"

    CutCornerClip {
        id: clip
        x: 10.5
        y: 10.5
        width: 60
        height: 20
        cut: 6
        Rectangle { id: fill; width: 60; height: 20; color: "blue" }
    }

    TestCase {
        name: "CutCornerClip"
        when: windowShown

        // An opaque child that changes after the first frame must not leave the cut corners unpainted.
        function test_cornersStayCutAcrossRedraws() {
            waitForRendering(clip)
            for (let w = 59; w >= 56; --w) {
                fill.width = w
                waitForRendering(clip)
            }
            const image = grabImage(parent)
            compare(image.pixel(11, 11), Qt.rgba(1, 1, 1, 1), "the top-left cut shows what lies behind")
            verify(image.pixel(60, 11).b > 0.9, "the top-right corner is square")
        }
    }
}
