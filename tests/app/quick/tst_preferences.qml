pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Kestrova.App
import Kestrova.Onboarding

Item {
    id: root
    width: 800
    height: 560

    Component {
        id: preferencesComponent
        PreferencesView {
            anchors.fill: parent
            services: probe.environment
            dashboard: probe.model
            preferences: probe.model.preferences
            commands: probe.model.commands
        }
    }

    TestCase {
        name: "Preferences"
        when: windowShown
        property var view: null

        function init() {
            view = createTemporaryObject(preferencesComponent, root)
            verify(view)
        }

        function test_about_shows_version_build_and_copyright() {
            // No application version is set here, so the version falls back; the build is this build's.
            verify(/^1\.0\.0 \(\d+\)$/.test(preferences.versionText), preferences.versionText)
            compare(findChild(view, "versionText").text, "Version " + preferences.versionText)
            const copyright = findChild(view, "copyrightText")
            verify(preferences.copyrightText.startsWith("Copyright © "), preferences.copyrightText)
            verify(copyright.visible)
            compare(copyright.text, preferences.copyrightText)
        }

        function test_a_refused_login_change_shows_the_real_state() {
            const toggle = findChild(view, "loginSwitch")
            const error = findChild(view, "loginError")
            verify(!toggle.checked)
            probe.failNextLoginChange("Permission denied")
            toggle.toggle()
            toggle.toggled()
            verify(!probe.loginRegistered())
            verify(!toggle.checked, "back off, as the login item is")
            verify(error.visible)
            compare(error.text, "Permission denied")
            verify(error.alert, "shown in red")

            toggle.toggle()
            toggle.toggled()
            verify(probe.loginRegistered())
            verify(toggle.checked)
            verify(!error.visible, "a change that worked clears the message")
            probe.failNextLoginChange("Permission denied")
            toggle.toggle()
            toggle.toggled()
            verify(toggle.checked, "still registered, so still on")
            verify(error.visible)
        }

        function test_opacity_slider_ends() {
            const slider = findChild(view, "opacitySlider")
            const text = findChild(view, "opacityText")
            compare(text.text, "88%")
            probe.store("floatingGroundOpacity", 5)
            compare(slider.value, 1)
            compare(text.text, "100%")
            probe.store("floatingGroundOpacity", 0.2)
            compare(slider.value, 0.35)
            compare(text.text, "35%")
        }

        function test_denied_notifications_show_the_red_status() {
            probe.store("alertsEnabled", true)
            probe.store("alertNotificationsEnabled", false)
            const toggle = findChild(view, "notificationsSwitch")
            const status = findChild(view, "notificationStatus")
            verify(toggle.enabled)
            probe.setNotificationsGranted(false)
            toggle.toggle()
            toggle.toggled()
            compare(probe.stored("alertNotificationsEnabled"), true)
            verify(status.visible)
            compare(status.text, "Notifications are unavailable: no notification service answers on this desktop.")
            verify(status.alert, "shown in red")
            probe.setNotificationsGranted(true)
            toggle.toggle()
            toggle.toggled()
            verify(status.visible, "switching off asks nothing and leaves the message")
            probe.store("alertsEnabled", false)
            verify(!toggle.enabled)
            compare(probe.stored("alertNotificationsEnabled"), false, "a disabled switch keeps its value")
        }
    }

    Component {
        id: acknowledgementsComponent
        AcknowledgementsView {}
    }

    TestCase {
        name: "Acknowledgements"
        when: windowShown

        function texts(item, out) {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.text !== undefined && c.visible) out.push(c.text)
                texts(c, out)
            }
            return out
        }

        // The sheet shows the list as given, plain text; an empty list shows the placeholder and no list.
        function test_order_placeholder_and_plain_text() {
            const empty = createTemporaryObject(acknowledgementsComponent, root, { licenses: [] })
            compare(empty.width, 560)
            compare(empty.height, 440)
            verify(findChild(empty, "noLicences").visible)
            verify(!findChild(empty, "licenceList").visible)
            empty.visible = false // its Return would compete with the next sheet's

            const view = createTemporaryObject(acknowledgementsComponent, root, {
                licenses: [{ name: "zeta", text: "Copyright <b>Z</b> <year>" }, { name: "Alpha", text: "A" }]
            })
            verify(!findChild(view, "noLicences").visible)
            const shown = texts(findChild(view, "licenceList"), [])
            const z = shown.indexOf("zeta"), a = shown.indexOf("Alpha")
            verify(z >= 0 && a > z, JSON.stringify(shown))
            verify(shown.indexOf("Copyright <b>Z</b> <year>") >= 0, JSON.stringify(shown))

            let closed = 0
            view.done.connect(() => ++closed)
            view.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(closed, 1)
        }
    }
}
