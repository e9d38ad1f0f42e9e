import QtQuick
import QtTest
import Kestrova.Health

Item {
    id: root
    width: 700
    height: 900

    Component {
        id: sectionComponent
        DiagnosticsSection {
            width: 600
            // qmllint disable unqualified
            watchdog: feed.watchdog
        }
    }

    TestCase {
        name: "DiagnosticsSection"
        when: windowShown

        function find(item, name) {
            return findChild(item, name)
        }

        function test_panel() {
            const section = createTemporaryObject(sectionComponent, root)
            verify(section)
            compare(find(section, "statusTitle").text, "Kestrova is running normally")
            verify(find(section, "readingPlaceholder").visible)
            verify(!find(section, "readingGrid").visible)
            verify(!find(section, "lastSnapshot").visible)
            verify(!find(section, "previousRunWarning").visible)
            feed.reading(59, 0)
            verify(find(section, "readingGrid").visible)
            verify(!find(section, "readingPlaceholder").visible)
            feed.reading(200000, 3)
            compare(find(section, "statusTitle").text, "Struggling — restart recommended")
            compare(find(section, "copyReport").text, "Copy report")
            find(section, "copyReport").clicked()
            compare(find(section, "copyReport").text, "Copied")
        }
    }
}
