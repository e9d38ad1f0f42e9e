pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.App

// The selected section: its title and subtitle with the refresh button, the plain-language primer,
// then the section's page, built afresh for every selection; the old page fades out as the new one fades in.
Item {
    id: root
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property bool onScreen: true

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 12
            Layout.topMargin: 12
            Layout.bottomMargin: 4
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PlainLabel {
                    objectName: "sectionTitle"
                    text: root.dashboard.title
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.title2Size
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: root.dashboard.subtitle
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.subheadlineSize
                    color: Theme.secondary
                }
            }
            RefreshButton { Layout.alignment: Qt.AlignTop; dashboard: root.dashboard }
        }

        SectionPrimer {
            Layout.fillWidth: true
            section: root.dashboard.selection
            explanation: root.dashboard.explanation
        }

        // The section's page, from the dashboard's table of section pages, built afresh for every
        // selection: the new page fades in while the old one fades out over it and is then destroyed,
        // so a page that has left samples and paints nothing. The fade plays whatever the stillness
        // flag says: it moves nothing.
        Item {
            id: pages
            objectName: "sectionPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            property Item current: null

            function show() {
                const previous = current
                // The new page first, so a surface both pages share is never lowered in between.
                current = pageHost.createObject(shown, {
                    section: root.dashboard.selection,
                    surface: root.dashboard.surface,
                    source: Qt.resolvedUrl(root.dashboard.page),
                    onScreen: Qt.binding(() => root.onScreen)
                })
                if (previous) previous.leave(leaving)
            }
            Connections {
                target: root.dashboard
                function onSelectionChanged() { pages.show() }
            }
            Component.onCompleted: show()

            // The page on show comes first, so a lookup by name finds it before a leaving one.
            Item { id: shown; objectName: "shownPage"; anchors.fill: parent }
            Item { id: leaving; objectName: "leavingPages"; anchors.fill: parent }
        }
    }

    // One section's page with the monitor demand of the section it was built for, not of a later selection.
    Component {
        id: pageHost
        Item {
            id: host
            property string section
            property string surface
            property url source
            property bool onScreen
            property bool leaving: false
            anchors.fill: parent

            // A leaving page takes no input and gives up its monitor demand at once.
            function leave(container) {
                leaving = true
                enabled = false
                parent = container
                fadeIn.stop()
                fadeOut.start()
            }

            MonitorSurfaceModifier {
                surface: host.surface
                active: host.onScreen && !host.leaving
            }
            NumberAnimation on opacity {
                id: fadeIn
                from: 0
                to: 1
                duration: Motion.easeDuration
                easing: Motion.ease
            }
            SequentialAnimation {
                id: fadeOut
                NumberAnimation {
                    target: host
                    property: "opacity"
                    to: 0
                    duration: Motion.easeDuration
                    easing: Motion.ease
                }
                ScriptAction { script: host.destroy() }
            }
            Component.onCompleted: {
                const component = Qt.createComponent(source)
                if (component.status !== Component.Ready) {
                    console.warn(component.errorString())
                    return
                }
                component.createObject(host, {
                    section: host.section,
                    services: root.services,
                    dashboard: root.dashboard,
                    onScreen: Qt.binding(() => host.onScreen),
                    width: Qt.binding(() => host.width),
                    height: Qt.binding(() => host.height)
                })
            }
        }
    }
}
