pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI
import Kestrova.BenchmarkViews

// The reactor in four moments, each as the floating page passes it (118-point rings, "SCORE").
Item {
    id: page
    width: row.implicitWidth + 32
    height: row.implicitHeight + 32

    property benchFusePhase burning
    property benchFusePhase igniting

    Row {
        id: row
        x: 16
        y: 16
        spacing: 16

        BenchReactor { width: 160; tint: Theme.cyan; score: 1234; peakScore: 1620 }
        BenchReactor {
            width: 160
            tint: Theme.cyan
            peakScore: 1620
            fusePhase: page.burning
            fuseStartedAt: new Date(Date.now() - 2400)
        }
        BenchReactor {
            id: igniter
            width: 160
            tint: Theme.cyan
            // Turned a moment before the picture is taken, inside the ignition's hold.
            Timer { interval: 750; running: true; onTriggered: igniter.fusePhase = page.igniting }
        }
        BenchReactor {
            width: 160
            tint: Theme.cyan
            isRunning: true
            progress: 0.62
            stageLabel: "Memory bandwidth"
        }
    }
}
