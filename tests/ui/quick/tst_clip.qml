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
    // On a flat colour the corners are covered in it rather than clipped.
    CutCornerClip {
        id: matted
        x: 10.5
        y: 35.5
        width: 60
        height: 20
        cut: 6
        matte: "white"
        Rectangle { id: mattedFill; width: 60; height: 20; color: "blue" }
    }

    TestCase {
        name: "CutCornerClip"
        when: windowShown

        // An opaque child that changes after the first frame must not leave the cut corners unpainted.
        function test_cornersStayCutAcrossRedraws_data() {
            return [{ tag: "clipped", item: clip, child: fill }, { tag: "matted", item: matted, child: mattedFill }]
        }
        function test_cornersStayCutAcrossRedraws(data) {
            waitForRendering(data.item)
            for (let w = 59; w >= 56; --w) {
                data.child.width = w
                waitForRendering(data.item)
            }
            const image = grabImage(parent)
            const top = Math.floor(data.item.y) + 1
            const bottom = Math.floor(data.item.y) + 19
            compare(image.pixel(11, top), Qt.rgba(1, 1, 1, 1), "the top-left cut shows what lies behind")
            verify(image.pixel(60, top).b > 0.9, "the top-right corner is square")
            verify(image.pixel(12, bottom).b > 0.9, "the bottom-left corner is square")
            verify(image.pixel(40, top + 8).b > 0.9, "the inside shows the content")
        }
    }
}
