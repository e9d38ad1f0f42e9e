/*
 * Turns the records of an audio monitor and a display monitor into the finished texts, colours and
 * row maps of the page. Two independent paths run through it: signals of the audio monitor lead to
 * rebuildAudio, that of the display monitor to rebuildDisplays. Each path reads the monitor's
 * current lists, overwrites its cached members and then emits one signal for its half. The static
 * helpers hold the wording and arithmetic and touch no members. A null monitor counts as one with
 * empty lists, which gives fallback texts in the tiles and no rows.
 */
#include "hardware/StreamsPageModel.h"

#include "core/Formatters.h"
#include "ui/Theme.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

namespace kestrova::hardware {
namespace {

QVariantMap tag(const QString& text, const QColor& tint) { return {{"text", text}, {"tint", tint}}; }

} // namespace

// Both rebuilds run here with null monitors, so the tiles read "None", "Idle" and "0" from the
// start instead of being blank.
StreamsPageModel::StreamsPageModel(QObject* parent) : QObject(parent) {
    rebuildAudio();
    rebuildDisplays();
}

void StreamsPageModel::setAudio(AudioMonitor* audio) {
    if (audio_ == audio) return;
    // The old handles are cut before the pointer changes; a replaced monitor that lives on would
    // otherwise keep triggering rebuilds.
    for (const auto& c : audioConnections_) disconnect(c);
    audioConnections_.clear();
    audio_ = audio;
    if (audio_) {
        // Either signal needs the full rebuild, because the microphone tile and the client rows
        // combine processes with devices.
        audioConnections_ << connect(audio_, &AudioMonitor::devicesChanged, this, &StreamsPageModel::rebuildAudio)
                          << connect(audio_, &AudioMonitor::processesChanged, this, &StreamsPageModel::rebuildAudio);
    }
    // Sent before the rebuild, so a handler of audioChanged still sees the former rows;
    // audioRowsChanged follows once they match the new monitor.
    emit audioChanged();
    rebuildAudio();
}

// Follows the order of setAudio, with a single signal to listen to, and leaves the audio half
// untouched.
void StreamsPageModel::setDisplays(DisplayMonitor* displays) {
    if (displays_ == displays) return;
    for (const auto& c : displayConnections_) disconnect(c);
    displayConnections_.clear();
    displays_ = displays;
    if (displays_)
        displayConnections_ << connect(displays_, &DisplayMonitor::displaysChanged, this,
                                       &StreamsPageModel::rebuildDisplays);
    emit displaysChanged();
    rebuildDisplays();
}

QString StreamsPageModel::perSecond(double bytesPerSecond) {
    quint64 whole = 0;
    // NaN, infinite, zero and negative rates stay 0. From 2^63 upwards the double no longer fits a
    // qint64 and the cast would be undefined, so the value is capped there; below it the fraction
    // is cut, 1536.7 giving 1536.
    if (std::isfinite(bytesPerSecond) && bytesPerSecond > 0)
        whole = bytesPerSecond >= 9.2233720368547758e18 ? quint64(std::numeric_limits<qint64>::max())
                                                       : quint64(qint64(bytesPerSecond));
    return core::formatBytes(whole) + QStringLiteral("/s");
}

// Transport and channel count are listed for any device, while a sample rate or bit depth of 0 is
// left out. A stereo device at 44100 Hz and 16 bits ends in "44.1 kHz · 16-bit · 2 ch".
QString StreamsPageModel::deviceFormatText(const AudioDeviceInfo& d) {
    QStringList parts{d.transport};
    if (d.sampleRate > 0) parts << QString::asprintf("%.1f kHz", d.sampleRate / 1000.0);
    if (d.bitDepth != 0) parts << QStringLiteral("%1-bit").arg(d.bitDepth);
    parts << QStringLiteral("%1 ch").arg(d.channelCount);
    return parts.join(QStringLiteral(" · "));
}

// Bytes per second of the uncompressed stream: 48000 Hz with 2 channels of 24 bits gives 48000 * 2
// * 24 / 8 = 288000. An unknown depth of 0 yields 0.
double StreamsPageModel::deviceStreamRate(const AudioDeviceInfo& d) {
    if (d.bitDepth == 0) return 0;
    return d.sampleRate * double(d.channelCount) * double(d.bitDepth) / 8.0;
}

QString StreamsPageModel::volumeText(float volume) {
    // The sound server keeps a volume in steps of 1/65536 and stores N % rounded down to one, up to a
    // step below N/100: one step lifts it back before the cut, and 99.9 % still reads 99 %.
    constexpr double step = 100.0 / 65536.0;
    // For 29 % the stored step is 19005/65536, or 28.9993 %; adding 0.0015 gives 29.0008, which is
    // cut to 29. A volume that is not finite reads 0 %.
    const double percent = std::isfinite(volume) ? std::trunc(double(volume) * 100.0 + step) : 0.0;
    // The clamp keeps even an absurdly large volume within what the cast to qint64 can hold.
    return QStringLiteral("%1%").arg(qint64(std::clamp(percent, -1e9, 1e9)));
}

QString StreamsPageModel::displaySubtitle(const DisplayInfo& d) {
    QStringList parts{d.modeText()};
    if (d.pointWidth > 0) {
        // Physical pixels per point: 3840 pixels over 1920 points reads "2.0× scaled". The 1.01
        // margin hides the note on unscaled displays, and the check above avoids a division by
        // zero.
        const double ratio = double(d.pixelWidth) / double(d.pointWidth);
        if (ratio > 1.01) parts << QString::asprintf("%.1f× scaled", ratio);
    }
    if (d.widthMM > 0 && d.heightMM > 0) {
        // The diagonal in inches, at 25.4 mm each: 600 by 340 mm gives 689.6 mm, shown as 27″. A
        // result of one inch or less is dropped as no real panel size.
        const double inches = std::sqrt(d.widthMM * d.widthMM + d.heightMM * d.heightMM) / 25.4;
        if (inches > 1) parts << QString::asprintf("%.0f″", inches);
    }
    return parts.join(QStringLiteral(" · "));
}

// Idle names the default input, open names the recording processes alone, and capturing adds the
// device they come through.
QString StreamsPageModel::microphoneDetailText(MicrophoneState state, const QList<AudioProcessInfo>& processes,
                                               const QList<AudioDeviceInfo>& devices,
                                               const std::optional<AudioDeviceInfo>& defaultInput) {
    if (state == MicrophoneState::idle) return defaultInput ? defaultInput->name : QStringLiteral("No input device");
    QStringList names;
    for (const auto& p : processes)
        if (p.isRecording) names << p.name;
    const QString joined = names.join(QStringLiteral(", "));
    if (state == MicrophoneState::open) return joined + QStringLiteral(" has it open · no input device is streaming");
    QString via;
    // Only the first running input in list order is named, even if several are streaming.
    for (const auto& d : devices)
        if (d.isInput && d.isRunning) {
            via = d.name;
            break;
        }
    return joined + QStringLiteral(" via ") + via;
}

// Both lists are fetched once and passed on, so the tiles, device rows and client rows of one
// rebuild describe the same devices and processes. The signal comes last, when the members agree
// with each other.
void StreamsPageModel::rebuildAudio() {
    const QList<AudioDeviceInfo> devices = audio_ ? audio_->devices() : QList<AudioDeviceInfo>{};
    const QList<AudioProcessInfo> processes = audio_ ? audio_->processes() : QList<AudioProcessInfo>{};
    rebuildAudioTiles(devices, processes);

    deviceRows_.clear();
    for (const AudioDeviceInfo& d : devices)
        deviceRows_ << deviceRow(d, d.id == devices.last().id);

    // Tells the client rows whether a recording client gets sound at all: with no input streaming,
    // an open microphone is shown as "Mic open" instead of "Capturing".
    const bool inputRunning =
        std::any_of(devices.cbegin(), devices.cend(), [](const auto& d) { return d.isInput && d.isRunning; });
    clientRows_.clear();
    for (const auto& p : listedClients(processes))
        clientRows_ << clientRow(p, inputRunning);
    emit audioRowsChanged();
}

void StreamsPageModel::rebuildAudioTiles(const QList<AudioDeviceInfo>& devices,
                                         const QList<AudioProcessInfo>& processes) {
    const auto& theme = ui::Theme::instance();
    const auto defaultOutput = audio_ ? audio_->defaultOutput() : std::nullopt;
    const auto defaultInput = audio_ ? audio_->defaultInput() : std::nullopt;
    const MicrophoneState mic = audio_ ? audio_->microphoneState() : MicrophoneState::idle;

    // The three values, and the detail and tint below, must keep testing for a missing default
    // output before they read its fields.
    audioOutValue_ = !defaultOutput ? QStringLiteral("None")
                     : defaultOutput->isRunning ? QStringLiteral("Streaming")
                                                : QStringLiteral("Idle");
    audioOutDetail_ = defaultOutput ? defaultOutput->name : QStringLiteral("No output device");
    audioOutTint_ = defaultOutput && defaultOutput->isRunning ? theme.green() : theme.secondary();
    switch (mic) {
    case MicrophoneState::idle:
        microphoneValue_ = QStringLiteral("Idle");
        microphoneTint_ = theme.secondary();
        break;
    case MicrophoneState::open:
        microphoneValue_ = QStringLiteral("Open");
        microphoneTint_ = theme.yellow();
        break;
    case MicrophoneState::capturing:
        microphoneValue_ = QStringLiteral("Capturing");
        microphoneTint_ = theme.red();
        break;
    }
    microphoneSymbol_ = mic == MicrophoneState::idle ? QStringLiteral("mic.slash") : QStringLiteral("mic.fill");
    microphoneDetail_ = microphoneDetailText(mic, processes, devices, defaultInput);
}

QVariantMap StreamsPageModel::deviceRow(const AudioDeviceInfo& d, bool last) {
    const auto& theme = ui::Theme::instance();
    QVariantList tags;
    if (d.isDefaultOutput) tags << tag(QStringLiteral("Default out"), theme.blue());
    if (d.isDefaultInput) tags << tag(QStringLiteral("Default in"), theme.blue());
    if (d.isMuted) tags << tag(QStringLiteral("Muted"), theme.orange());
    const bool hasVolume = d.volume.has_value();
    // The bar is limited to 0 to 1 while the text is not: a volume of 1.5 fills the bar and reads
    // 150%. A missing or non-finite volume gives an empty bar.
    const double fraction =
        hasVolume && std::isfinite(*d.volume) ? std::clamp(double(*d.volume), 0.0, 1.0) : 0.0;
    // The key is the device id, which lets the list match rows across rebuilds, so it has to stay
    // the same for the same device. A device that is both input and output takes the speaker
    // symbol.
    return QVariantMap{
        {"key", QString::number(d.id)},
        {"name", d.name},
        {"emphasised", d.isDefaultOutput || d.isDefaultInput},
        {"tags", tags},
        {"formatText", deviceFormatText(d)},
        {"symbol", d.isOutput ? QStringLiteral("hifispeaker") : QStringLiteral("mic")},
        {"iconTint", d.isRunning ? theme.green() : theme.secondary()},
        {"hasVolume", hasVolume},
        {"volumeText", hasVolume ? volumeText(*d.volume) : QString()},
        {"volumeFraction", fraction},
        {"volumeTint", d.isMuted ? theme.secondary() : theme.blue()},
        {"statusText", d.isRunning ? QStringLiteral("Streaming") : QStringLiteral("Idle")},
        {"statusTint", d.isRunning ? theme.green() : theme.secondary()},
        {"rateText", d.isRunning ? perSecond(deviceStreamRate(d)) : QString()},
        {"divider", !last},
    };
}

// A process that does both is listed once, among the playing ones, and one that does neither is
// left out.
QList<AudioProcessInfo> StreamsPageModel::listedClients(const QList<AudioProcessInfo>& processes) {
    // Those playing first, then those only recording.
    QList<AudioProcessInfo> clients;
    for (const auto& p : processes)
        if (p.isPlaying) clients << p;
    for (const auto& p : processes)
        if (p.isRecording && !p.isPlaying) clients << p;
    return clients;
}

QVariantMap StreamsPageModel::clientRow(const AudioProcessInfo& p, bool inputRunning) {
    const auto& theme = ui::Theme::instance();
    // The recording text and tint are filled in even for a client that only plays, so a reader has
    // to look at "recording" first.
    QVariantMap row{
        {"key", QString::number(p.id)},
        {"name", p.name},
        {"iconUrl", p.pid > 0 ? p.appUrl : QUrl()},
        {"playing", p.isPlaying},
        {"recording", p.isRecording},
        {"recordingText", inputRunning ? QStringLiteral("Capturing") : QStringLiteral("Mic open")},
        {"recordingTint", inputRunning ? theme.red() : theme.yellow()},
        {"note", AudioMonitor::systemClientNote(p.bundleID).value_or(QString())}};
    addRecordingLine(row, p);
    return row;
}

void StreamsPageModel::addRecordingLine(QVariantMap& row, const AudioProcessInfo& p) {
    // One recording line: the file it writes, still checking, writing elsewhere, or not writing.
    const auto& theme = ui::Theme::instance();
    QString detail, symbol, toolTip, rate;
    QColor tint;
    QString kind = QStringLiteral("none");
    // Guards the comparisons below: a rate that is absent or not finite never counts as writing.
    const bool measurable = p.writeRate && std::isfinite(*p.writeRate);
    if (p.isRecording) {
        // An open recording file outranks the measured rate, because it names the target. Only the
        // first file is shown, by name, with its full path as the tool tip.
        if (!p.openRecordingFiles.isEmpty()) {
            kind = QStringLiteral("file");
            toolTip = p.openRecordingFiles.first();
            detail = QStringLiteral("Writing to ") + QFileInfo(toolTip).fileName();
            symbol = QStringLiteral("waveform.badge.magnifyingglass");
            tint = theme.orange();
            if (measurable && *p.writeRate >= 4096)
                rate = QStringLiteral("· ") + core::formatByteRate(*p.writeRate);
        } else if (!p.writeRate) {
            // Linux refuses some processes' disk counters for good: no line rather than a wait for ever.
            if (!p.writeRateRefused) {
                kind = QStringLiteral("checking");
                detail = QStringLiteral("Checking what it writes…");
                symbol = QStringLiteral("hourglass");
                tint = theme.tertiary();
            }
        } else if (measurable && *p.writeRate >= 4096) {
            // Rates under 4096 bytes per second are treated as no writing: 4095 falls through to
            // "Not writing to disk", 4096 is reported.
            kind = QStringLiteral("writing");
            detail = QStringLiteral("Writing ") + core::formatByteRate(*p.writeRate) +
                     QStringLiteral(" to disk, but no audio file is open");
            symbol = QStringLiteral("internaldrive");
            tint = theme.secondary();
        } else {
            kind = QStringLiteral("notWriting");
            detail = QStringLiteral("Not writing to disk");
            symbol = QStringLiteral("checkmark.circle");
            tint = theme.secondary();
        }
    }
    // The six keys are set on every path, also for "none", so each client row has the same shape.
    row.insert("detailKind", kind);
    row.insert("detailText", detail);
    row.insert("detailSymbol", symbol);
    row.insert("detailTint", tint);
    row.insert("detailToolTip", toolTip);
    row.insert("detailRate", rate);
}

void StreamsPageModel::rebuildDisplays() {
    const auto& theme = ui::Theme::instance();
    const QList<DisplayInfo> all = displays_ ? displays_->displays() : QList<DisplayInfo>{};
    displaysValue_ = QString::number(all.size());
    // perSecond already ends in "/s"; those two characters are cut off so that the longer ending
    // can replace them.
    displaysDetail_ = perSecond(displays_ ? displays_->scanoutBytesPerSecond() : 0.0).chopped(2) +
                      QStringLiteral("/s scanned out");
    displayRows_.clear();
    for (const auto& d : all) {
        QVariantList tags;
        if (d.isMain) tags << tag(QStringLiteral("Main"), theme.blue());
        if (d.isHDR) tags << tag(QStringLiteral("HDR"), theme.purple());
        if (d.isAsleep) tags << tag(QStringLiteral("Asleep"), theme.orange());
        // A mirroring display refers to its source by id. If that id is not in the list, the tag
        // falls back to "Mirrors display".
        if (d.mirrorsDisplayID) {
            QString source = QStringLiteral("display");
            for (const auto& other : all)
                if (other.id == *d.mirrorsDisplayID) {
                    source = other.name;
                    break;
                }
            tags << tag(QStringLiteral("Mirrors ") + source, theme.teal());
        }
        // An asleep display shows a dash in place of its own rate. The divider test compares ids,
        // so it relies on them being unique within the list.
        displayRows_ << QVariantMap{
            {"key", QString::number(d.id)},
            {"name", d.name},
            {"emphasised", d.isMain},
            {"tags", tags},
            {"symbol", d.isBuiltin ? QStringLiteral("laptopcomputer") : QStringLiteral("display")},
            {"iconTint", d.isAsleep ? theme.secondary() : theme.blue()},
            {"subtitle", displaySubtitle(d)},
            {"rateText", d.isAsleep ? QStringLiteral("—") : perSecond(d.scanoutRate())},
            {"divider", d.id != all.last().id},
        };
    }
    emit displayRowsChanged();
}

} // namespace kestrova::hardware
