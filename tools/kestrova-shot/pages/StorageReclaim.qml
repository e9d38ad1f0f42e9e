import QtQuick
import Kestrova.Storage

// The review sheet as the storage section presents it; the tool gives it a listed reviewer and a selection.
StorageReclaimSheet {
    width: 840
    height: 560
}
