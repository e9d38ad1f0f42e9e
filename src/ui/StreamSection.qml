pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// One titled card of a section: the kit's section card with its title and symbol, no accessory, and the
// children as its body.
SectionCard {
    accessory: null
}
