pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Kestrova.App

Item {
    id: root
    // The offscreen screen is 800 × 600; input reaches only what lies on it.
    width: 800
    height: 560

    Component {
        id: contentComponent
        ContentView { anchors.fill: parent; services: probe.environment; dashboard: probe.model }
    }

    Component {
        id: menuComponent
        DashboardMenuBar { commands: probe.model.commands }
    }

    Component {
        id: windowComponent
        Main { services: probe.environment; dashboard: probe.model }
    }

    TestCase {
        name: "Dashboard"
        when: windowShown
        property var view: null

        function init() {
            probe.setAccepted(true)
            dashboard.clearSearch()
            probe.select("rig")
            probe.reset()
            view = createTemporaryObject(contentComponent, root)
            verify(view)
            waitForRendering(view)
        }

        function type(text) {
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
        }

        function item(name) {
            const found = findChild(view, name)
            verify(found, name)
            return found
        }

        function test_agreement_gate_then_dashboard() {
            probe.setAccepted(false)
            tryVerify(() => findChild(view, "legalAgreementView") !== null)
            tryVerify(() => findChild(view, "sectionList") === null, 1000, "no sidebar behind the gate")
            const agree = item("agreeButton")
            verify(!agree.enabled)
            agree.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(!probe.accepted, "Return does nothing while I Agree is disabled")
            // Nothing of the dashboard observes while the gate shows.
            probe.store("cpuRefreshInterval", 9)
            probe.select("memory")
            compare(probe.applies, 0)
            compare(probe.visits.length, 0)
            mouseClick(item("agreeBox"))
            verify(agree.enabled)
            mouseClick(agree)
            verify(probe.accepted)
            tryVerify(() => findChild(view, "sectionList") !== null)
            tryVerify(() => findChild(view, "legalAgreementView") === null)
        }

        function test_search_no_match_quotes_the_query() {
            const field = item("searchField")
            field.forceActiveFocus()
            type("  zzq")
            compare(dashboard.query, "  zzq")
            const text = item("noMatchText")
            compare(text.text, "Nothing matches \u201C  zzq\u201D. Kestrova reports on what this computer is doing and helps you free space \u2014 it is not an antivirus or a repair tool.")
            verify(item("clearSearch").visible)
            keyClick(Qt.Key_Return)
            compare(probe.selection, "rig")
            keyClick(Qt.Key_Escape)
            compare(dashboard.query, "")
            compare(field.text, "")
            tryVerify(() => findChild(view, "row_settings") !== null, 1000, "the grouped list returns")
        }

        function test_search_return_selects_first_match() {
            const field = item("searchField")
            field.forceActiveFocus()
            type("I/O")
            tryVerify(() => findChild(view, "row_diskio") !== null)
            verify(findChild(view, "row_overview") === null)
            compare(probe.selection, "rig", "typing never selects")
            keyClick(Qt.Key_Return)
            compare(probe.selection, "diskio")
            compare(dashboard.query, "I/O")
            compare(item("sectionTitle").text, "Disk I/O")
        }

        function test_selection_raises_and_lowers_surfaces() {
            const before = probe.demandFor("overview")
            compare(probe.demandFor("overview"), before)
            mouseClick(item("row_tracer"))
            compare(probe.selection, "tracer")
            tryVerify(() => findChild(view, "tracerView") !== null)
            compare(probe.demandFor("tracer"), 1)
            mouseClick(item("row_cpu"))
            compare(probe.selection, "cpu")
            tryVerify(() => probe.demandFor("tracer") === 0, 1000, "the old section lowers its demand")
            compare(probe.demandFor("processes"), 1)
            tryVerify(() => probe.demandFor("overview") === before - 1, 1000, "the old section lowers its demand")
            probe.select("settings")
            tryVerify(() => findChild(view, "preferencesView") !== null)
            tryCompare(probe, "selection", "settings")
            tryVerify(() => probe.demandFor("processes") === 0, 1000, "leaving the section lowers its demand")
            compare(probe.visits, ["tracer", "cpu", "settings"])
        }

        function test_section_switch_fades_the_old_page_out_then_destroys_it() {
            const shown = item("shownPage")
            const leaving = item("leavingPages")
            tryCompare(shown.children[0], "opacity", 1)
            const before = probe.demandFor("overview")
            probe.select("tracer")
            compare(shown.children.length, 1)
            compare(leaving.children.length, 1, "the old page stays while it fades")
            const old = leaving.children[0]
            verify(!old.enabled)
            compare(probe.demandFor("overview"), before - 1, "a leaving page gives up its demand at once")
            verify(shown.children[0].opacity < 1, "the new page fades in")
            // Every value the fade passes through, not one sample at a moment a busy machine may miss.
            let between = false
            old.opacityChanged.connect(() => { if (old.opacity > 0 && old.opacity < 1) between = true })
            tryVerify(() => leaving.children.length === 0, 1500, "the old page is gone once faded")
            verify(between, "the old page passes through in-between values")
            tryCompare(shown.children[0], "opacity", 1)
            verify(findChild(shown, "tracerView") !== null)
        }

        function test_every_section_builds_its_page() {
            const shown = item("shownPage")
            for (const group of dashboard.groups) {
                for (const row of group.items) {
                    probe.select(row.name)
                    compare(shown.children.length, 1, row.name)
                    compare(shown.children[0].section, row.name)
                    compare(shown.children[0].children.length, 1, row.name + " has a page")
                }
            }
        }

        function test_interval_change_applies_plan_once() {
            probe.store("cpuRefreshInterval", 3)
            probe.store("streamRefreshInterval", 2)
            probe.reset()
            probe.store("streamRefreshInterval", 11)
            compare(probe.applies, 1)
            probe.store("streamRefreshInterval", 11)
            compare(probe.applies, 1)
            // The settings section's stepper is one more writer.
            probe.select("settings")
            tryVerify(() => findChild(view, "stepper_cpuRefreshInterval") !== null)
            const stepper = item("stepper_cpuRefreshInterval")
            findChild(stepper, "increment").clicked()
            compare(probe.applies, 2)
            compare(probe.stored("cpuRefreshInterval"), 4)
        }

        function test_window_size_and_title() {
            const window = createTemporaryObject(windowComponent, null)
            verify(window)
            compare(window.width, 1100)
            compare(window.height, 700)
            compare(window.minimumWidth, 840)
            compare(window.minimumHeight, 540)
            compare(window.title, "This Computer")
            probe.select("diskio")
            compare(window.title, "Disk I/O")
            probe.setAccepted(false)
            compare(window.title, "Kestrova")
        }

        function test_menu_shortcuts_step_sections() {
            const bar = createTemporaryObject(menuComponent, root)
            verify(bar)
            probe.select("diskio")
            keyClick(Qt.Key_BracketRight, Qt.ControlModifier | Qt.ShiftModifier)
            compare(probe.selection, "advisor")
            keyClick(Qt.Key_BraceRight, Qt.ControlModifier | Qt.ShiftModifier)
            compare(probe.selection, "tracer", "Shift+] as the layout delivers it")
            keyClick(Qt.Key_BracketLeft, Qt.ControlModifier | Qt.ShiftModifier)
            compare(probe.selection, "advisor")
            keyClick(Qt.Key_BraceLeft, Qt.ControlModifier | Qt.ShiftModifier)
            compare(probe.selection, "diskio")
        }

        function test_refresh_button_disabled_while_loading() {
            const button = item("refreshButton")
            verify(button.enabled)
            probe.loading = true
            verify(!button.enabled)
            mouseClick(button)
            compare(probe.refreshes, 0)
            probe.loading = false
            verify(button.enabled)
            mouseClick(button)
            compare(probe.refreshes, 1)
        }
    }
}
