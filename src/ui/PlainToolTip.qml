pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic

// A tooltip that shows its text as plain text; the attached ToolTip's label renders markup, so a
// tooltip that carries a name or a command line is one of these.
ToolTip {
    id: tip
    contentItem: PlainLabel {
        text: tip.text
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.palette.toolTipText
    }
}
