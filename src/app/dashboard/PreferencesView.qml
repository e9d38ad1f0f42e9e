pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Kestrova.UI
import Kestrova.App
import Kestrova.Health
import Kestrova.Onboarding
import Kestrova.AIUsage

// The settings section. Every control writes its setting at once; there is no Apply.
ScrollView {
    id: root
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    required property PreferencesLogic preferences
    required property MenuCommands commands
    objectName: "preferencesView"
    clip: true
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    property bool showingAcknowledgements: false
    property bool showingLegal: false
    readonly property bool alertsOn: (root.preferences.revision, root.preferences.value("alertsEnabled") === true)

    ColumnLayout {
        width: root.availableWidth
        spacing: 20

        Item { implicitHeight: 0 }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 24
            spacing: 20

            SettingsGroup {
                title: "General"
                symbol: "gear"
                Switch {
                    id: loginSwitch
                    objectName: "loginSwitch"
                    text: "Open Kestrova at login"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.bodySize
                    checked: root.services.login ? root.services.login.isEnabled : false
                    onToggled: {
                        if (!root.services.login) return
                        root.services.login.setEnabled(checked)
                        // Toggling replaced the binding, and a refused change leaves isEnabled as it was,
                        // so nothing would turn the switch back to the real state.
                        checked = Qt.binding(() => root.services.login ? root.services.login.isEnabled : false)
                    }
                }
                Caption {
                    objectName: "loginError"
                    visible: root.services.login && root.services.login.lastError.length > 0
                    text: root.services.login ? root.services.login.lastError : ""
                    alert: true
                }
                RowLayout {
                    Layout.fillWidth: true
                    PlainLabel {
                        text: "Temperature unit"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                        color: Theme.primary
                    }
                    Item { Layout.fillWidth: true }
                    Segmented {
                        preferences: root.preferences
                        Layout.preferredWidth: 220
                        Layout.maximumWidth: 220
                        key: "temperatureUnit"
                        options: [{ label: "Celsius (°C)", value: "C" }, { label: "Fahrenheit (°F)", value: "F" }]
                    }
                }
            }

            Divider {}

            SettingsGroup {
                title: "Appearance"
                symbol: "square.resize"
                Segmented {
                    preferences: root.preferences
                    Layout.preferredWidth: 320
                    Layout.maximumWidth: 320
                    key: "uiDensity"
                    options: [{ label: "Compact", value: "compact" }, { label: "Cozy", value: "cozy" },
                              { label: "Comfortable", value: "comfortable" }]
                }
                Caption { text: "Compact tightens padding across every tab, the tray popover and the floating panel at once. Type stays the same size — only the space around it changes." }
                SettingSwitch { preferences: root.preferences; text: "Explain each screen the first time I open it"; key: "explainInPlainLanguage" }
                Caption { text: "One plain sentence at the top of a section you have never opened, saying what it is and what normal looks like. It never appears on the same section twice. The Guide has this and the rest of Kestrova's explaining in one place." }
                SettingSwitch { preferences: root.preferences; text: "Reduce animations in Kestrova"; key: "reduceAppMotion" }
                Caption { text: "Turns off the rolling digits, sliding meters and pane transitions. The desktop's own reduce-animations setting is honoured as well, so this only needs switching on to calm Kestrova specifically." }
                SettingSwitch { preferences: root.preferences; text: "Play a sound when you unlock something"; key: "milestoneSound" }
                Caption { text: "A short click, and only for a level, an achievement, a new rank or a personal best — never for an ordinary action. Turn it off before a screen share; Kestrova cannot read your Do Not Disturb setting, so it will not do that for you." }
            }

            Divider {}

            SettingsGroup {
                title: "Windows"
                symbol: "macwindow.on.rectangle"
                // The taskbar shows a program exactly while one of its windows is open; there is no
                // entry without a window to keep.
                SettingSwitch {
                    preferences: root.preferences
                    objectName: "taskbarSwitch"
                    text: "Show in taskbar and app switcher (Alt+Tab)"
                    key: "alwaysShowInDock"
                    enabled: false
                }
                Caption { text: "The taskbar and Alt+Tab show Kestrova while one of its windows is open; Linux keeps no entry for a program without a window." }
                RowLayout {
                    Layout.fillWidth: true
                    Button {
                        text: "Open Floating Monitor"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                        onClicked: root.preferences.toggleFloatingMonitor()
                    }
                    Item { Layout.fillWidth: true }
                    Switch {
                        text: "Keep floating window on top"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                        checked: (root.preferences.revision, root.preferences.value("floatingAlwaysOnTop") === true)
                        onToggled: {
                            root.preferences.setValue("floatingAlwaysOnTop", checked)
                            root.preferences.applyFloatingLevel()
                        }
                    }
                }
                Caption { text: "The floating monitor stays visible across workspaces and on a second display." }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Accessible.role: Accessible.Grouping
                    Accessible.name: "Floating monitor opacity " + root.preferences.opacityText
                    PlainLabel {
                        text: "Floating monitor opacity"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                        color: Theme.primary
                    }
                    Slider {
                        objectName: "opacitySlider"
                        Layout.maximumWidth: 220
                        Layout.fillWidth: true
                        from: 0.35
                        to: 1
                        value: root.preferences.opacity
                        onMoved: root.preferences.setOpacity(value)
                    }
                    PlainLabel {
                        objectName: "opacityText"
                        Layout.preferredWidth: 44
                        horizontalAlignment: Text.AlignRight
                        text: root.preferences.opacityText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                        color: Theme.secondary
                    }
                }
                Caption { text: "How much of the desktop shows through behind the panel — the readouts stay fully opaque. The desktop's high-contrast setting overrides this and keeps the panel solid." }
            }

            Divider {}

            SettingsGroup {
                title: "Refresh Intervals"
                symbol: "clock.arrow.circlepath"
                LayoutRepeater {
                    model: root.preferences.intervalRows
                    delegate: IntervalStepper {
                        preferences: root.preferences
                        required property var modelData
                        label: modelData.label
                        key: modelData.key
                    }
                }
                Caption { text: "Packet counters are a single kernel read, so they cost almost nothing and can run faster than the per-process sweep, which reads every process's sockets. Changes apply on the next refresh cycle." }
            }

            Divider {}

            SettingsGroup {
                title: "AI Usage"
                symbol: "sparkle"
                spacing: 16
                AIUsageSettingsSection {
                    sources: root.services.sources
                    ledger: root.services.tokens
                    providerUsage: root.services.providerUsage
                }
            }

            Divider {}

            SettingsGroup {
                title: "Capacity Alerts"
                symbol: "exclamationmark.triangle"
                SettingSwitch {
                    preferences: root.preferences
                    text: "Warn when CPU, memory, disk or swap near capacity"
                    key: "alertsEnabled"
                    hoverEnabled: true
                    ToolTip.visible: hovered
                    ToolTip.text: "Also gates the AI spend budget set under AI Usage."
                }
                SettingSwitch {
                    preferences: root.preferences
                    id: notifySwitch
                    objectName: "notificationsSwitch"
                    text: "Also send system notifications"
                    key: ""
                    enabled: root.alertsOn
                    checked: (root.preferences.revision, root.preferences.value("alertNotificationsEnabled") === true)
                    onToggled: root.preferences.setNotificationsEnabled(checked)
                }
                Caption {
                    objectName: "notificationStatus"
                    visible: root.preferences.notificationStatus.length > 0
                    text: root.preferences.notificationStatus
                    alert: true
                }
                LevelRow {
                    preferences: root.preferences
                    label: "Warning level"
                    key: "alertWarnPercent"
                    from: 50
                    to: 90
                    enabled: root.alertsOn
                    onMoved: (value) => root.preferences.setWarningLevel(value)
                }
                LevelRow {
                    preferences: root.preferences
                    label: "Critical level"
                    key: "alertCritPercent"
                    from: 70
                    to: 98
                    enabled: root.alertsOn
                    onMoved: (value) => root.preferences.setCriticalLevel(value)
                }
                Caption { text: "CPU and swap must stay above the level for ~30 seconds before an alert fires, so short spikes are ignored. Every alert comes with a safe, reviewable fix — nothing is ever removed automatically. Disk alerts also wait until free space is genuinely low (under 50 GB, or 20 GB for critical), so a big, mostly-full disk with room to spare stays quiet. These levels apply to capacity only; the AI spend budget has its own limits under AI Usage, and is silenced by the toggle above." }
            }

            Divider {}

            DiagnosticsSection {
                watchdog: root.services.health
            }

            Divider {}

            SettingsGroup {
                title: "About"
                symbol: "info.circle"
                spacing: 6
                RowLayout {
                    Layout.topMargin: 4
                    spacing: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Kestrova, version " + root.preferences.versionText
                    Image {
                        source: "image://appicon/"
                        sourceSize.width: 48
                        sourceSize.height: 48
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                        Accessible.ignored: true
                    }
                    ColumnLayout {
                        spacing: 2
                        PlainLabel {
                            text: "Kestrova"
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.title3Size
                            font.weight: Font.DemiBold
                            color: Theme.primary
                        }
                        PlainLabel {
                            objectName: "versionText"
                            text: "Version " + root.preferences.versionText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.bodySize
                            color: Theme.secondary
                        }
                        Text {
                            objectName: "copyrightText"
                            visible: text.length > 0
                            text: root.preferences.copyrightText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.captionSize
                            color: Theme.tertiary
                        }
                    }
                }
                PlainLabel {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: "A system-tray system monitor and cleanup utility for Linux. Monitor CPU, memory, disk, network, and sensors. Clean caches and manage startup items."
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                }
                RowLayout {
                    Layout.topMargin: 4
                    spacing: 12
                    Button {
                        visible: root.services.updater && root.services.updater.isConfigured
                        enabled: root.services.updater && root.services.updater.canCheckForUpdates
                        text: "Check for Updates…"
                        onClicked: root.commands.checkForUpdates()
                    }
                    Button {
                        text: "Acknowledgements…"
                        onClicked: root.showingAcknowledgements = true
                    }
                    Button {
                        text: "License Agreement && Privacy Policy…"
                        onClicked: root.showingLegal = true
                    }
                }
            }

            Divider {}

            ColumnLayout {
                spacing: 10
                Button {
                    objectName: "quitButton"
                    text: "Quit Kestrova"
                    palette.buttonText: Theme.red
                    onClicked: root.preferences.quit()
                }
            }

            Item { implicitHeight: 12 }
        }
    }

    Popup {
        id: legalSheet
        parent: T.Overlay.overlay
        modal: true
        visible: root.showingLegal
        onClosed: root.showingLegal = false
        width: Math.min(620, (parent ? parent.width : 620) - 40)
        height: Math.min(640, (parent ? parent.height : 640) - 40)
        anchors.centerIn: parent
        background: Rectangle { color: Theme.window; radius: 10; border.color: Theme.alpha(Theme.primary, 0.15) }
        contentItem: ColumnLayout {
            spacing: 12
            LegalTextView { dashboard: root.dashboard; name: "EULA"; Layout.fillWidth: true; Layout.fillHeight: true }
            Divider {}
            LegalTextView { dashboard: root.dashboard; name: "PRIVACY"; Layout.fillWidth: true; Layout.fillHeight: true }
            RowLayout {
                Item { Layout.fillWidth: true }
                Button { text: "Done"; onClicked: root.showingLegal = false }
            }
        }
    }

    Popup {
        id: acknowledgementsSheet
        parent: T.Overlay.overlay
        modal: true
        visible: root.showingAcknowledgements
        onClosed: root.showingAcknowledgements = false
        width: 560
        height: 440
        padding: 0
        anchors.centerIn: parent
        background: Rectangle { color: Theme.window; radius: 10; border.color: Theme.alpha(Theme.primary, 0.15) }
        contentItem: AcknowledgementsView {
            licenses: root.showingAcknowledgements ? root.preferences.licenses() : []
            onDone: root.showingAcknowledgements = false
        }
    }
}
