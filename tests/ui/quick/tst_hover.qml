pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Kestrova.UI

Item {
    width: 300
    height: 200

    HoverLift {
        id: lift
        x: 50
        y: 50
        Rectangle { width: 100; height: 40; color: "transparent" }
    }

    TestCase {
        name: "HoverLift"
        when: windowShown

        function cleanup() {
            mouseMove(parent, 5, 5)
            TestSettings.remove("reduceAppMotion")
        }

        function test_liftsOnlyWhileMotionIsAllowed() {
            mouseMove(lift, 20, 20)
            tryCompare(lift, "hovering", true)
            tryCompare(lift, "scale", 1.008, 2000)
            mouseMove(parent, 5, 5)
            tryCompare(lift, "hovering", false)
            tryCompare(lift, "scale", 1, 2000)

            TestSettings.set("reduceAppMotion", true)
            mouseMove(lift, 20, 20)
            tryCompare(lift, "hovering", true)
            compare(lift.scale, 1)
            compare(findChild(lift, "wash").opacity, 0.1) // the wash shows at once
        }
    }
}
