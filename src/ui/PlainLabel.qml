pragma ComponentBehavior: Bound
import QtQuick

// Text from outside the program (a process or file name, a command line, a desktop entry's name, a
// message or title built from them) is shown as the characters it holds. Qt's automatic format would
// take a name such as "<h1>x" for markup, and fetch the URL of an <img src> in one.
Text {
    textFormat: Text.PlainText
}
