import QtQuick

// A Repeater whose delegates a Quick Layout places. Qt 6.4's layouts keep a delegate that has left in
// their list of items until they next polish, and measure it again if they are resized before then; the
// event loop may have deleted it by that time (a window resize or a width animation between a pass and
// the next frame crashed on it). So once the delegates of a change have left, the layout rebuilds its
// list at once, before control returns to the event loop. The rebuild runs once a change, not once a
// delegate: the Repeater adds the change's new delegates, or announces its count, after the last removal.
Repeater {
    id: repeater
    property bool delegatesLeft: false

    function settle() {
        if (!repeater.delegatesLeft) return
        repeater.delegatesLeft = false
        if (repeater.parent) repeater.parent.ensurePolished()
    }
    onItemRemoved: repeater.delegatesLeft = true
    onItemAdded: repeater.settle()
    onCountChanged: repeater.settle()
}
