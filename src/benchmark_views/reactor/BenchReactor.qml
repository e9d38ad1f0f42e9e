pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kestrova.UI
import Kestrova.BenchmarkViews

// The reactor instrument at the head of the floating benchmark page: a ring stack around a charge tube,
// the readout with its caption, and the stage being measured, on a dark cut-corner panel. The owner
// passes every input; what moves in between is the drive's, and this file only draws it. It draws
// nothing between changes: the drive's frame clock runs only while the fuse burns with motion allowed.
Item {
    id: root

    property var score          // number, or null/undefined for none
    property real progress      // 0...1
    property bool isRunning
    property var peakScore      // number or null
    property string stageLabel  // "" for none
    property real diameter: 118
    property string unit: "SCORE"
    property color tint
    property benchFusePhase fusePhase
    property var fuseStartedAt  // a JS Date, or null

    // The owner's counter of stage results moved: a kick when it grew.
    function kickOnIncrease(oldCount, newCount) { reactorDrive.kickOnIncrease(oldCount, newCount) }

    readonly property ReactorDrive drive: reactorDrive
    readonly property bool still: Motion.still
    // C: orange while the fuse is active, else the tint.
    readonly property color accent: reactorDrive.fuseActive ? Theme.orange : tint
    readonly property bool lit: reactorDrive.flash || reactorDrive.containment
    readonly property real d: diameter
    // L as drawn: the drive's level, or the fill as it animates where the tube shows the fill.
    readonly property real level: reactorDrive.drawsFill ? shownFill : reactorDrive.level

    // The drive's values as the view animates them, each on the curve of its last assignment.
    property real shownFill: reactorDrive.fill
    property real shownHeat: reactorDrive.heatPulse
    property real countedScore: reactorDrive.shownScore
    property real shownArc: reactorDrive.arcFraction
    Behavior on shownFill {
        enabled: reactorDrive.fillCurve.duration > 0
        NumberAnimation { duration: reactorDrive.fillCurve.duration; easing: reactorDrive.fillCurve.easing }
    }
    Behavior on shownHeat {
        enabled: reactorDrive.heatCurve.duration > 0
        NumberAnimation { duration: reactorDrive.heatCurve.duration; easing: reactorDrive.heatCurve.easing }
    }
    Behavior on countedScore {
        enabled: reactorDrive.shownScoreCurve.duration > 0
        NumberAnimation { duration: reactorDrive.shownScoreCurve.duration; easing: reactorDrive.shownScoreCurve.easing }
    }
    Behavior on shownArc { enabled: !root.still; SoftSpringAnimation {} }

    implicitWidth: diameter + 20
    implicitHeight: stack.implicitHeight + 20

    ReactorDrive {
        id: reactorDrive
        score: root.score
        progress: root.progress
        isRunning: root.isRunning
        peakScore: root.peakScore
        stageLabel: root.stageLabel
        unit: root.unit
        fusePhase: root.fusePhase
        fuseStartedAt: root.fuseStartedAt
        reduceMotion: root.still
        displayedScore: root.countedScore
    }
    Component.onCompleted: reactorDrive.appear()

    // A circle stroked along its outline (the stroke centred on it, as a shape's stroke is).
    component Ring: Rectangle {
        property real size
        property real stroke: 1
        property color ink
        width: size + stroke
        height: width
        radius: width / 2
        color: "transparent"
        border.width: stroke
        border.color: ink
    }

    // The panel's shadow: translucent steps of the panel's outline, 3 px down, fading outwards.
    Repeater {
        model: 4
        ArcadeShape {
            required property int index
            x: -index * 2
            y: 3 - index * 2
            width: root.width + index * 4
            height: root.height + index * 4
            cut: 10 + index
            fillColor: Qt.rgba(0, 0, 0, [0.2, 0.12, 0.08, 0.05][index])
        }
    }
    // The panel.
    ArcadeShape {
        anchors.fill: parent
        cut: 10
        fillGradient: LinearGradient {
            x1: 0; y1: 0; x2: 0; y2: root.height
            GradientStop { position: 0; color: Qt.rgba(0.09, 0.09, 0.09, 1) }
            GradientStop { position: 1; color: Qt.rgba(0.05, 0.05, 0.05, 1) }
        }
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            fillRule: ShapePath.WindingFill
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: root.width; y2: root.height
                GradientStop { position: 0; color: Theme.alpha(root.tint, 0.55) }
                GradientStop { position: 1; color: Theme.alpha(reactorDrive.fuseActive ? Theme.orange : root.tint, 0.35) }
            }
            PathSvg { path: reactorDrive.panelEdge(root.width, root.height) }
        }
    }
    HUDBrackets {
        anchors.fill: parent
        arm: 12
        inset: 0
        strokeWidth: 1.5
        strokeColor: Theme.alpha(root.accent, reactorDrive.bracketOpacity)
    }

    Column {
        id: stack
        x: 10
        y: 10
        width: root.width - 20
        spacing: 10

        Item {
            id: gauge
            objectName: "reactorGauge"
            width: stack.width
            height: root.d
            Accessible.ignored: true

            Item {
                id: rings
                objectName: "reactorRings"
                width: root.d
                height: root.d
                anchors.centerIn: parent
                scale: root.lit ? 1.04 : 1
                Behavior on scale { enabled: !root.still; SnappySpringAnimation {} }

                Ring { anchors.centerIn: parent; size: root.d; stroke: 3; ink: Theme.alpha(SurfacePalette.dim, 0.3) }
                // The glow ring's halo: wide, faint strokes of C, larger while contained.
                Repeater {
                    model: 2
                    Ring {
                        required property int index
                        readonly property real radius: reactorDrive.containment ? 16 : 6
                        anchors.centerIn: parent
                        size: root.d - 10
                        stroke: 2 + radius * (index + 1)
                        ink: Theme.alpha(root.accent, (reactorDrive.containment ? 0.95 : 0.35) * (index === 0 ? 0.22 : 0.1))
                    }
                }
                Ring {
                    anchors.centerIn: parent
                    size: root.d - 10
                    stroke: 2
                    ink: Theme.alpha(root.accent, 0.25 + 0.35 * root.level)
                }

                Column {
                    id: core
                    anchors.centerIn: parent
                    spacing: 4

                    Item {
                        id: tube
                        objectName: "reactorTube"
                        width: 0.3 * root.d
                        height: 0.62 * root.d
                        anchors.horizontalCenter: parent.horizontalCenter

                        Rectangle {
                            anchors.fill: parent
                            radius: 5
                            color: Qt.rgba(0.05, 0.05, 0.05, 1)
                            border.width: 1.5
                            border.color: SurfacePalette.edge
                        }
                        // The fill column's glow: a halo of C around it, wider while lit.
                        Rectangle {
                            readonly property real radiusOut: root.lit ? 6 : 2.5
                            x: 2 - radiusOut
                            width: tube.width - 4 + 2 * radiusOut
                            height: Math.max(Math.min(Math.max(root.level, 0), 1) * (tube.height - 4), 2) + 2 * radiusOut
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 2 - radiusOut
                            radius: 5 + radiusOut
                            color: Theme.alpha(root.accent, 0.85 * 0.22)
                        }
                        Rectangle {
                            objectName: "tubeFill"
                            x: 2
                            width: tube.width - 4
                            height: Math.max(Math.min(Math.max(root.level, 0), 1) * (tube.height - 4), 2)
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 2
                            radius: 5
                            gradient: Gradient {
                                GradientStop { position: 0; color: Theme.alpha(Theme.yellow, 0.9) }
                                GradientStop { position: 0.5; color: Theme.alpha(root.accent, 0.75) }
                                GradientStop { position: 1; color: root.accent }
                            }
                        }
                        Repeater {
                            model: 4
                            Rectangle {
                                required property int index
                                x: 2
                                y: 4 + (index + 1) * (tube.height - 4) / 4 - 1
                                width: tube.width - 4
                                height: 1
                                color: Qt.rgba(0, 0, 0, 0.35)
                            }
                        }
                        Rectangle {
                            objectName: "peakMarker"
                            visible: reactorDrive.peakMarked
                            x: -3
                            y: tube.height - (2 + (tube.height - 4) * reactorDrive.peakFill) - height
                            width: tube.width + 6
                            height: 1.5
                            color: SurfacePalette.text
                        }
                    }

                    Rectangle {
                        width: 14
                        height: 14
                        radius: 7
                        anchors.horizontalCenter: parent.horizontalCenter
                        color: Qt.rgba(0.12, 0.12, 0.12, 1)
                        // The lamp's glow, only while it is lit.
                        Rectangle {
                            readonly property real glow: root.lit ? 8 : 3
                            visible: root.level > 0.02
                            anchors.centerIn: parent
                            width: 6 + glow
                            height: width
                            radius: width / 2
                            color: Theme.alpha(root.accent, 0.95 * 0.35)
                        }
                        Rectangle {
                            objectName: "reactorLamp"
                            anchors.centerIn: parent
                            width: 6
                            height: 6
                            radius: 3
                            color: root.level > 0.02 ? root.accent : SurfacePalette.dim
                        }
                    }
                }

                // The containment of the ignition moment.
                Shape {
                    visible: reactorDrive.containment
                    anchors.centerIn: parent
                    width: 0.72 * root.d
                    height: width
                    ShapePath {
                        strokeColor: "transparent"
                        fillGradient: RadialGradient {
                            centerX: 0.36 * root.d; centerY: 0.36 * root.d; centerRadius: 0.36 * root.d
                            focalX: centerX; focalY: centerY
                            GradientStop { position: 0; color: Theme.alpha(Theme.yellow, 0.35) }
                            GradientStop { position: 1; color: Theme.alpha(Theme.yellow, 0) }
                        }
                        PathAngleArc {
                            centerX: 0.36 * root.d; centerY: 0.36 * root.d
                            radiusX: 0.36 * root.d; radiusY: 0.36 * root.d
                            startAngle: 0; sweepAngle: 360
                        }
                    }
                }
                Ring {
                    objectName: "containmentRing"
                    visible: reactorDrive.containment
                    anchors.centerIn: parent
                    size: 0.78 * root.d
                    stroke: 3
                    ink: Theme.alpha(Theme.yellow, 0.95)
                }

                // The heat ring and the charge arc, while a run charges.
                Ring {
                    visible: reactorDrive.arcShown
                    anchors.centerIn: parent
                    size: (0.92 + 0.08 * root.shownHeat) * root.d
                    stroke: 2
                    ink: Theme.alpha(root.tint, 0.45 * root.shownHeat)
                }
                ReactorArc {
                    objectName: "chargeArc"
                    visible: reactorDrive.arcShown
                    anchors.centerIn: parent
                    width: root.d + lineWidth
                    height: width
                    lineWidth: 4
                    fraction: root.shownArc
                    topColor: root.tint
                    bottomColor: Theme.yellow
                }
            }
        }

        Column {
            id: readout
            objectName: "reactorReadout"
            width: stack.width
            spacing: 2
            Accessible.role: Accessible.StaticText
            Accessible.name: "Benchmark reactor"
            Accessible.description: reactorDrive.accessibilityValueText

            Text {
                objectName: "reactorNumber"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: reactorDrive.readoutText
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: reactorDrive.fuseActive ? 40 : 44
                font.weight: Font.Black
                color: SurfacePalette.text
                // The number's glow: an edge of C, stronger while lit.
                style: Text.Outline
                styleColor: Theme.alpha(root.accent, root.lit ? 0.7 : 0.25)
                scale: reactorDrive.flash ? 1.08 : 1
                Behavior on scale { enabled: !root.still; SnappySpringAnimation {} }
                Accessible.ignored: true
            }
            Text {
                objectName: "reactorCaption"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: reactorDrive.caption
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.Black
                font.letterSpacing: 1.4
                color: reactorDrive.fuseActive ? Theme.orange : root.isRunning ? root.tint : SurfacePalette.muted
                Accessible.ignored: true
            }
        }

        PlainLabel {
            objectName: "reactorStage"
            width: stack.width
            horizontalAlignment: Text.AlignHCenter
            text: root.stageLabel
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: SurfacePalette.label
            opacity: reactorDrive.stageShown ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { enabled: !root.still; EaseAnimation {} }
        }
    }
}
