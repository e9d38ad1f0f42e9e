pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// The chip of an outcome the view owns itself: set `outcome`; it goes back to empty when the chip's time
// is up (read it back through outcomeChanged).
Item {
    id: root
    property alias outcome: owned.outcome

    ActionResultPresenter {
        id: owned
        still: Motion.still
    }
    ActionResultHost {
        anchors.fill: parent
        presenter: owned
    }
}
