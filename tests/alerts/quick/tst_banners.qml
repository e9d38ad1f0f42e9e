import QtQuick
import QtTest
import Kestrova.Alerts

Item {
    id: root
    width: 1100
    height: 700

    Component {
        id: stackComponent
        AlertBannerStack {
            // qmllint disable unqualified
            alerts: feed.center
            processManager: feed.processManager
            // qmllint enable unqualified
        }
    }

    TestCase {
        name: "AlertBanners"
        when: windowShown

        function init() { feed.reset() }

        function cards(stack) {
            const out = []
            const column = findChild(stack, "alertColumn")
            for (let i = 0; i < column.children.length; ++i) {
                const child = column.children[i]
                if (child.objectName === "alertCard") out.push(child)
            }
            return out
        }
        function makeStack(w, h) {
            return createTemporaryObject(stackComponent, root, { width: w, height: h })
        }

        function test_layout_of_the_window_area() {
            const stack = makeStack(1100, 700)
            compare(stack.model.cardWidth, 330)
            compare(stack.model.maxCards, 3)
            feed.raise(["disk.critical", "cpu.warning", "memory.warning", "swap.warning", "health.filesHigh.degraded"])
            tryCompare(stack.model, "count", 3)
            const shown = cards(stack)
            compare(shown.length, 3)
            compare(shown[0].width, 330)
            compare(findChild(stack, "alertOverflow").text,
                    "2 more warnings — snooze one above, or make the window taller.")
            verify(findChild(stack, "alertOverflow").visible)
            feed.raise(["disk.critical", "cpu.warning", "memory.warning", "swap.warning"])
            compare(findChild(stack, "alertOverflow").text,
                    "1 more warning — snooze one above, or make the window taller.")
            stack.height = 411
            compare(stack.model.count, 1)
            stack.height = 412
            compare(stack.model.count, 2)
            stack.width = 250
            compare(stack.model.cardWidth, 220)
            feed.raise(["cpu.warning"])
            verify(!findChild(stack, "alertOverflow").visible)
        }

        function test_a_warning_collapses_after_15_seconds_a_critical_one_never() {
            const stack = makeStack(1100, 700)
            feed.raise(["disk.critical", "cpu.warning"])
            tryCompare(stack.model, "count", 2)
            let shown = cards(stack)
            verify(shown[0].expanded && shown[1].expanded)
            feed.advance(14.9)
            verify(shown[1].expanded)
            feed.advance(0.2)
            verify(!shown[1].expanded, "the warning collapsed")
            verify(findChild(shown[1], "collapsedPill").visible)
            feed.advance(600)
            verify(shown[0].expanded, "the critical card stays open")
            // Opening it again does not restart the wait, and nothing collapses it again by itself.
            mouseClick(findChild(shown[1], "collapsedPill"))
            verify(shown[1].expanded)
            feed.advance(30)
            verify(shown[1].expanded)
            findChild(shown[0], "collapseButton").clicked()
            verify(!shown[0].expanded)
        }

        function test_no_button_without_a_caption() {
            const stack = makeStack(1100, 700)
            feed.raise(["memory.warning"], false)
            tryCompare(stack.model, "count", 1)
            verify(!findChild(cards(stack)[0], "actionButton").visible)
            feed.raise(["memory.warning"], true)
            verify(findChild(cards(stack)[0], "actionButton").visible)
        }

        function test_quit_a_child_from_its_banner() {
            const stack = makeStack(1100, 700)
            const pid = feed.raiseQuit("sleep")
            verify(pid > 0)
            tryCompare(stack.model, "count", 1)
            findChild(cards(stack)[0], "actionButton").clicked()
            tryVerify(() => feed.endedBy(pid) === 15, 5000, "SIGTERM reached the child")
            compare(feed.actioned, 1)
            compare(feed.activeCount(), 0, "the alert is hidden")
            verify(!findChild(stack, "alertNotice").visible)
        }

        function test_a_protected_name_is_refused_and_earns_nothing() {
            const stack = makeStack(1100, 700)
            const pid = feed.raiseQuit("gnome-shell")
            verify(pid > 0)
            tryCompare(stack.model, "count", 1)
            findChild(cards(stack)[0], "actionButton").clicked()
            compare(feed.actioned, 0)
            compare(feed.activeCount(), 0, "hidden all the same")
            const notice = findChild(stack, "alertNotice")
            verify(notice.visible)
            compare(findChild(notice, "noticeText").text,
                    "gnome-shell runs your login session — quitting it would log you out and lose unsaved work.")
            wait(100)
            compare(feed.endedBy(pid), 0, "still running")
            findChild(notice, "noticeClose").clicked()
            verify(!notice.visible)
        }

        function test_open_a_section_restart_and_hide() {
            const stack = makeStack(1100, 700)
            feed.raiseRemedy("section", "memory")
            tryCompare(stack.model, "count", 1)
            findChild(cards(stack)[0], "actionButton").clicked()
            compare(feed.section, "memory")
            compare(feed.actioned, 1)
            compare(feed.activeCount(), 1, "the alert stays open")
            feed.raiseRemedy("restart", "")
            findChild(cards(stack)[0], "actionButton").clicked()
            compare(feed.restarts, 1)
            compare(feed.actioned, 1, "a restart earns nothing")
            findChild(cards(stack)[0], "hideButton").clicked()
            compare(feed.activeCount(), 0)
            compare(feed.actioned, 1)
        }
    }
}
