pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.App

// A segmented picker over one text setting: options are [{label, value}].
RowLayout {
    id: picker
    required property PreferencesLogic preferences
    property string key
    property var options: []
    readonly property string current: (picker.preferences.revision, picker.preferences.value(key))
    spacing: 0

    LayoutRepeater {
        model: picker.options
        delegate: Button {
            id: choice
            required property var modelData
            required property int index
            objectName: "option_" + modelData.value
            // Equal segments, whatever their labels.
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            checkable: true
            checked: picker.current === modelData.value
            text: modelData.label
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            implicitHeight: 24
            onClicked: picker.preferences.setValue(picker.key, modelData.value)
            background: Rectangle {
                radius: 5
                color: choice.checked ? Theme.blue : Theme.alpha(Theme.primary, 0.07)
                border.color: Theme.alpha(Theme.primary, 0.12)
            }
            contentItem: PlainLabel {
                text: choice.text
                font: choice.font
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: choice.checked ? "white" : Theme.primary
            }
        }
    }
}
