import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.App

// The selected section: its title and subtitle with the refresh button, the plain-language primer,
// then the section's view, built afresh for every selection and faded in.
Item {
    id: root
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
                    text: dashboard.title
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.title2Size
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: dashboard.subtitle
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.subheadlineSize
                    color: Theme.secondary
                }
            }
            RefreshButton { Layout.alignment: Qt.AlignTop }
        }

        SectionPrimer {
            Layout.fillWidth: true
            section: dashboard.selection
            explanation: dashboard.explanation
        }

        // The section's page, from the dashboard's table of section pages, built afresh for every
        // selection and faded in.
        Item {
            id: pages
            objectName: "sectionPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            property Item current: null

            function show() {
                if (current) {
                    current.parent = null
                    current.destroy()
                }
                current = pageHost.createObject(pages, {
                    section: dashboard.selection,
                    surface: dashboard.surface,
                    source: Qt.resolvedUrl(dashboard.page),
                    onScreen: Qt.binding(() => root.onScreen)
                })
            }
            Connections {
                target: dashboard
                function onSelectionChanged() { pages.show() }
            }
            Component.onCompleted: show()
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
            anchors.fill: parent
            opacity: 0

            MonitorSurfaceModifier {
                surface: host.surface
                active: host.onScreen
            }
            NumberAnimation on opacity {
                to: 1
                duration: Motion.easeDuration
                easing: Motion.ease
            }
            Component.onCompleted: {
                const component = Qt.createComponent(source)
                if (component.status !== Component.Ready) {
                    console.warn(component.errorString())
                    return
                }
                component.createObject(host, {
                    section: host.section,
                    onScreen: Qt.binding(() => host.onScreen),
                    width: Qt.binding(() => host.width),
                    height: Qt.binding(() => host.height)
                })
            }
        }
    }
}
