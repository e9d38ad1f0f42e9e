pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App

// The page of a section whose view is not built yet.
SectionPlaceholder {
    property string section
    property bool onScreen
    Component.onCompleted: text = dashboard.placeholderText
}
