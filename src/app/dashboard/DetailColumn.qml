import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.App
import Kestrova.Overview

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

        Loader {
            id: section
            objectName: "sectionLoader"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: dashboard.sectionView === "settings" ? preferencesPage
                           : dashboard.sectionView === "overview" ? overviewPage
                           : dashboard.sectionView === "processes" ? processesPage
                           : dashboard.sectionView === "cores" ? coresPage : placeholderPage
            // A fresh view for every selection.
            property string shownSection: dashboard.selection
            onShownSectionChanged: {
                active = false
                active = true
                fade.restart()
            }
            NumberAnimation {
                id: fade
                target: section.item
                property: "opacity"
                from: 0
                to: 1
                duration: 450
                easing.type: Easing.InOutQuad
            }
        }
    }

    Component {
        id: placeholderPage
        SectionPlaceholder {
            text: dashboard.placeholderText
            // The surface of the section this view was built for, not of a later selection.
            MonitorSurfaceModifier {
                active: root.onScreen
                Component.onCompleted: surface = dashboard.surface
            }
        }
    }

    Component {
        id: preferencesPage
        PreferencesView {}
    }

    Component {
        id: processesPage
        ProcessesView {
            resource: dashboard.selection === "memory" ? "memory" : "cpu"
            monitor: sectionServices.monitor
            processManager: sectionServices.processManager
            cleaner: sectionServices.cleaner
            MonitorSurfaceModifier {
                active: root.onScreen
                Component.onCompleted: surface = dashboard.surface
            }
        }
    }

    Component {
        id: coresPage
        CoresView {
            monitor: sectionServices.monitor
            workload: sectionServices.coreWorkload
            MonitorSurfaceModifier {
                active: root.onScreen
                Component.onCompleted: surface = dashboard.surface
            }
        }
    }

    Component {
        id: overviewPage
        OverviewView {
            id: overview
            monitor: sectionServices.monitor
            disk: sectionServices.disk
            power: sectionServices.power
            processManager: sectionServices.processManager
            history: sectionServices.history
            cleaner: sectionServices.cleaner
            MonitorSurfaceModifier {
                active: root.onScreen
                Component.onCompleted: surface = dashboard.surface
            }
            // The installed-apps tab asks for application sizes while it is shown.
            MonitorSurfaceModifier {
                surface: "overviewDiskByApp"
                active: root.onScreen && overview.diskByAppShown
            }
        }
    }
}
