pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A symbol for the arcade views, which cannot import the kit: they load this file by its address.
SymbolImage {}
