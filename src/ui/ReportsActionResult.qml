pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// The chip of a service's lastResult over a view: put it over the content and bind `reported`. Only
// outcomes published after the view appeared are shown.
Item {
    id: root
    property alias reported: reporter.reported
    readonly property alias presenter: reporter.presenter

    ReportedActionResult {
        id: reporter
        still: Motion.still
    }
    ActionResultHost {
        anchors.fill: parent
        presenter: reporter.presenter
    }
}
