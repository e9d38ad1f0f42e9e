pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI
import Kestrova.Alerts

// The open alerts as a column of cards in the bottom-right corner of the area it fills, 8 points apart and
// 16 from every edge, with a line about the alerts that do not fit. Only the cards take the pointer.
Item {
    id: root
    objectName: "alertBannerStack"
    property AlertCenter alerts: null
    property ProcessManager processManager: null
    readonly property AlertBannerModel model: banners

    AlertBannerModel {
        id: banners
        alerts: root.alerts
        processManager: root.processManager
        availableWidth: root.width
        availableHeight: root.height
    }

    Column {
        id: column
        objectName: "alertColumn"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: banners.cardWidth
        spacing: 8

        move: Transition {
            enabled: !Motion.still
            NumberAnimation { properties: "y"; duration: Motion.snappySpringDuration; easing: Motion.snappySpring }
        }

        AlertNotice {
            objectName: "alertNotice"
            anchors.right: parent.right
            width: banners.cardWidth
            visible: banners.notice.length > 0
            title: banners.noticeTitle
            text: banners.notice
            onDismissed: banners.dismissNotice()
        }

        Repeater {
            objectName: "alertCards"
            model: banners
            delegate: AlertCard {
                id: card
                required property string alertId
                anchors.right: parent?.right
                cardWidth: banners.cardWidth
                onActionRequested: banners.act(card.alertId)
                onSnoozeRequested: banners.snooze(card.alertId)
                onExpandRequested: (open) => banners.setExpanded(card.alertId, open)
            }
        }

        PlainLabel {
            objectName: "alertOverflow"
            anchors.right: parent.right
            width: banners.cardWidth
            visible: text.length > 0
            text: banners.overflowText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
    }
}
