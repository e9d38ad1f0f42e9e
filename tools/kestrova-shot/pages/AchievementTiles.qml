import QtQuick
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Progression

// One achievement tile of each grade, unlocked, beside a locked one: the grade colours against the page.
Item {
    id: page
    width: 4 * 210 + 5 * 12
    height: row.implicitHeight + 24

    RowLayout {
        id: row
        x: 12
        y: 12
        spacing: 12
        Repeater {
            model: [
                { title: "First Blood", grade: 0, xp: "+25 XP", unlocked: true },
                { title: "Spring Clean", grade: 1, xp: "+50 XP", unlocked: true },
                { title: "Landfill Hero", grade: 2, xp: "+300 XP", unlocked: true },
                { title: "Two Week Streak", grade: 2, xp: "+250 XP", unlocked: false }
            ]
            AchievementTile {
                required property var modelData
                Layout.preferredWidth: 210
                title: modelData.title
                detail: "Reclaimed space for the first time — reviewed, and to the Trash."
                symbol: modelData.unlocked ? "trophy.fill" : "lock.fill"
                tileTint: modelData.unlocked ? RigLooks.gradeColor(modelData.grade) : Theme.secondary
                xpText: modelData.xp
                unlocked: modelData.unlocked
                unlockedText: "Unlocked 28 Dec 2026"
                progress: 0.4
            }
        }
    }
}
