pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// Floats the presenter's chip over its content (top-aligned, 12 points in), without taking space. Each new
// outcome gets a fresh chip; the one it replaces fades out.
Item {
    id: host
    property ActionResultPresenter presenter
    property ChipSlot current: null

    function sync() {
        const id = presenter && presenter.chipVisible ? presenter.chip.id : ""
        if (current && current.chip.outcomeId === id) return
        if (current) current.leave()
        current = null
        if (id === "") return
        current = slot.createObject(host, {
            "chipOutcome": presenter.chip,
            "animated": presenter.entryAnimated,
            "countsUp": presenter.countsUp,
            "entryEasing": presenter.entryEasing,
            "entryDuration": presenter.entryDuration,
            "countUpEasing": presenter.countUpEasing,
            "countUpDuration": presenter.countUpDuration,
            "fades": !presenter.still
        })
    }

    Connections {
        target: host.presenter
        function onChipChanged() { host.sync() }
    }
    Component.onCompleted: sync()

    Component { id: slot; ChipSlot {} }

    component ChipSlot: Item {
        id: wrapper
        property alias chip: chipItem
        property alias chipOutcome: chipItem.outcome
        property alias animated: chipItem.animated
        property alias countsUp: chipItem.countsUp
        property alias entryEasing: chipItem.entryEasing
        property alias entryDuration: chipItem.entryDuration
        property alias countUpEasing: chipItem.countUpEasing
        property alias countUpDuration: chipItem.countUpDuration
        property bool fades: true
        property bool leaving: false

        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        width: chipItem.implicitWidth
        height: chipItem.implicitHeight
        opacity: 0

        function leave() {
            leaving = true
            if (fades && !Motion.still) fadeOut.start()
            else destroy()
        }

        Component.onCompleted: {
            if (fades && !Motion.still) fadeIn.start()
            else opacity = 1
        }
        EaseAnimation { id: fadeIn; target: wrapper; property: "opacity"; to: 1 }
        SequentialAnimation {
            id: fadeOut
            EaseAnimation { target: wrapper; property: "opacity"; to: 0 }
            ScriptAction { script: wrapper.destroy() }
        }

        ActionResult {
            id: chipItem
            anchors.fill: parent
        }
    }
}
