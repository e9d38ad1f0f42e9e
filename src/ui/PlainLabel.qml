pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// Text from outside the program (a process or file name, a command line, a desktop entry's name, a
// message or title built from them) is shown as the characters it holds. Qt's automatic format would
// take a name such as "<h1>x" for markup, and fetch the URL of an <img src> in one.
// Unless told otherwise it draws in the theme's primary ink, readable on either theme's ground (a bare
// Text is black, which vanishes on the dark one).
Text {
    textFormat: Text.PlainText
    color: Theme.primary
}
