pragma Singleton
import QtQuick
import Kestrova.UI

// The colour of each tint name the benchmark views' models hand out.
QtObject {
    function color(name: string): color {
        switch (name) {
        case "accent": return Theme.accent
        case "orange": return Theme.orange
        case "green": return Theme.green
        case "red": return Theme.red
        case "yellow": return Theme.yellow
        case "blue": return Theme.blue
        default: return Theme.secondary
        }
    }
}
