/*
 * Takes a snapshot of the sound server by driving libpulse's main loop on the calling thread, with
 * no background thread or lock. snapshot opens a Session, sends five queries one after another,
 * and their callbacks fill a shared Collected while the session turns the loop. Only when all five
 * have succeeded are default devices marked and streams folded into clients, because a stream's
 * owner and the default names come from separate answers. Connecting and each query have their own
 * time limit, so a slow server that still answers can hold the caller for about 12 s.
 */
#include "platform/linux/PulseAudioSystem.h"

#include <pulse/pulseaudio.h>

#include <QElapsedTimer>
#include <QHash>
#include <functional>
#include <map>

namespace kestrova::platform::linux_ {
namespace {

// A missing list, a missing key and a value that is not text all give an empty string, so callers
// test isEmpty and never handle null.
QString prop(const pa_proplist* list, const char* key) {
    if (!list) return {};
    const char* value = pa_proplist_gets(list, key);
    return value ? QString::fromUtf8(value) : QString();
}

// Counts significant bits, not storage: the S24_32 formats keep 24-bit samples in 32-bit words and
// still give 24. An unlisted format gives 0.
quint32 bitsOf(pa_sample_format_t format) {
    switch (format) {
    case PA_SAMPLE_U8:
    case PA_SAMPLE_ALAW:
    case PA_SAMPLE_ULAW: return 8;
    case PA_SAMPLE_S16LE:
    case PA_SAMPLE_S16BE: return 16;
    case PA_SAMPLE_S24LE:
    case PA_SAMPLE_S24BE:
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S24_32BE: return 24;
    case PA_SAMPLE_S32LE:
    case PA_SAMPLE_S32BE:
    case PA_SAMPLE_FLOAT32LE:
    case PA_SAMPLE_FLOAT32BE: return 32;
    default: return 0;
    }
}

// Averages the channels as a fraction of PA_VOLUME_NORM (65536): left 65536 and right 32768
// average 49152, which gives 0.75. The cast to double comes before the division, since integers
// would truncate to 0 below full volume. Amplified devices can exceed 1.
std::optional<float> volumeOf(const pa_cvolume& volume) {
    if (!pa_cvolume_valid(&volume) || volume.channels == 0) return std::nullopt;
    return static_cast<float>(static_cast<double>(pa_cvolume_avg(&volume)) / PA_VOLUME_NORM);
}

// Volume controls open a peak-detecting stream on every source; such a stream records nothing.
bool isPeakMeter(const char* resampleMethod, const pa_proplist* props) {
    // Either sign is enough: the resampler is compared without regard to case, the property must
    // be exactly "true".
    if (resampleMethod && QString::fromUtf8(resampleMethod).compare(QStringLiteral("peaks"), Qt::CaseInsensitive) == 0)
        return true;
    return prop(props, "stream.monitor") == QStringLiteral("true");
}

// One playback or capture stream, reduced to what merging needs. A corked stream is paused: it
// still yields a client but never marks it playing or recording. A pid of 0 means the owner is
// unknown.
struct Stream {
    quint32 index = 0;
    bool recording = false;
    bool corked = false;
    qint32 pid = 0;
    QString appId, appName;
};

// Flatpak apps are known by their portal id when they announce none themselves.
QString appIdOf(const pa_proplist* props) {
    const QString id = prop(props, PA_PROP_APPLICATION_ID);
    return id.isEmpty() ? prop(props, "pipewire.access.portal.app_id") : id;
}

// The property is text supplied by the client. Missing, non-numeric, zero or negative values give
// 0, and so does one that parses but does not fit, such as 5000000000; 0 keeps the stream from
// being merged with others.
qint32 pidOf(const pa_proplist* props) {
    bool ok = false;
    const qint64 pid = prop(props, PA_PROP_APPLICATION_PROCESS_ID).toLongLong(&ok);
    return ok && pid > 0 && pid <= std::numeric_limits<qint32>::max() ? static_cast<qint32>(pid) : 0;
}

// Owns one connection and the loop that serves it. Callbacks run only inside runUntil, so what
// they write needs no locking. A constructor that returns early leaves connected false, and the
// destructor copes with whichever parts were made.
class Session {
public:
    explicit Session(const QString& server) {
        loop_ = pa_mainloop_new();
        if (!loop_) return;
        context_ = pa_context_new(pa_mainloop_get_api(loop_), "Kestrova");
        if (!context_) return;
        const QByteArray address = server.toUtf8();
        if (pa_context_connect(context_, server.isEmpty() ? nullptr : address.constData(), PA_CONTEXT_NOAUTOSPAWN,
                               nullptr) < 0)
            return;
        // The wait also ends when the context fails or is terminated, so a refused connection
        // returns at once instead of using up the limit; the state is then checked again to tell
        // ready from failed.
        connected_ = runUntil([this] {
            const auto state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        }) && pa_context_get_state(context_) == PA_CONTEXT_READY;
    }
    ~Session() {
        // The context uses the loop's API, so it must go before the loop is freed.
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_) pa_mainloop_free(loop_);
    }
    bool connected() const { return connected_; }

    // Runs one request to its end; false when it failed, timed out or the server went away.
    bool request(pa_operation* operation) {
        // libpulse returns null when it cannot start an operation, for instance on a context that
        // is no longer ready.
        if (!operation) return false;
        const bool ended = runUntil([this, operation] {
            return pa_operation_get_state(operation) != PA_OPERATION_RUNNING ||
                   !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
        });
        const bool done = ended && pa_operation_get_state(operation) == PA_OPERATION_DONE;
        // Cancelling keeps the callback from running later with a pointer to the caller's data,
        // which may be gone by then. The unref is needed on both paths, as the operation is owned
        // here.
        if (!done) pa_operation_cancel(operation);
        pa_operation_unref(operation);
        if (!done) connected_ = false;
        return done;
    }
    pa_context* context() const { return context_; }

private:
    // Turns the loop until done holds or the limit passes. The condition is tested before the
    // clock, so one already met succeeds without polling.
    bool runUntil(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            // The limit covers the whole wait, not each poll: after 500 ms, 1500 ms remain and the
            // next poll may block for 1,500,000 microseconds. Without this, a steady trickle of
            // events could extend the wait without end.
            const qint64 left = PulseAudioSystem::limitMs - clock.elapsed();
            if (left <= 0) return false;
            if (pa_mainloop_prepare(loop_, static_cast<int>(left * 1000)) < 0) return false;
            if (pa_mainloop_poll(loop_) < 0) return false;
            if (pa_mainloop_dispatch(loop_) < 0) return false;
        }
        return true;
    }

    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool connected_ = false;
};

// Reached by the callbacks through their void pointer, so it has to outlive each request.
struct Collected {
    QString defaultSink, defaultSource;
    QList<std::pair<AudioDeviceReading, QString>> devices; // with the server's device name
    QList<Stream> streams;
};

// A template because sinks and sources are separate libpulse structs that share these field names.
// The caller fills in id, channels and running state, which differ between the two.
template <class Info>
void readDevice(const Info* info, AudioDeviceReading& d, const char* driver, const pa_proplist* props) {
    const QString description = QString::fromUtf8(info->description ? info->description : "");
    const QString name = QString::fromUtf8(info->name ? info->name : "");
    // The description is the readable name and wins over the server's internal one; with neither,
    // d.name keeps its initial value.
    if (!description.isEmpty()) d.name = description;
    else if (!name.isEmpty()) d.name = name;
    d.sampleRate = info->sample_spec.rate;
    d.bitDepth = bitsOf(info->sample_spec.format);
    d.volume = volumeOf(info->volume);
    d.isMuted = info->mute != 0;
    // A device without ports has a null active port, which leaves both port strings empty.
    const QString portName = info->active_port && info->active_port->name ? QString::fromUtf8(info->active_port->name) : QString();
    const QString portDescription = info->active_port && info->active_port->description
                                        ? QString::fromUtf8(info->active_port->description)
                                        : QString();
    d.transport = PulseAudioSystem::transportName(prop(props, PA_PROP_DEVICE_BUS), prop(props, PA_PROP_DEVICE_API),
                                                  prop(props, "factory.name"), QString::fromUtf8(driver ? driver : ""),
                                                  portName, portDescription, prop(props, PA_PROP_DEVICE_PROFILE_NAME));
}

} // namespace

// The first match wins, so the order is part of the result.
QString PulseAudioSystem::transportName(const QString& bus, const QString& api, const QString& factory,
                                        const QString& driver, const QString& portName,
                                        const QString& portDescription, const QString& profile) {
    if (bus == QStringLiteral("usb")) return QStringLiteral("USB");
    if (api == QStringLiteral("bluez5") || bus == QStringLiteral("bluetooth")) return QStringLiteral("Bluetooth");
    // Must precede the PCI test: graphics cards' audio outputs can also be ALSA devices on PCI and
    // would come out as Built-in. A port "hdmi-output-0" described as "HDMI / DisplayPort" gives
    // DisplayPort; without that word in the description it gives HDMI.
    if (portName.contains(QStringLiteral("hdmi"), Qt::CaseInsensitive) ||
        profile.contains(QStringLiteral("hdmi"), Qt::CaseInsensitive))
        return portDescription.contains(QStringLiteral("DisplayPort"), Qt::CaseInsensitive) ? QStringLiteral("DisplayPort")
                                                                                         : QStringLiteral("HDMI");
    if (bus == QStringLiteral("pci") && api == QStringLiteral("alsa")) return QStringLiteral("Built-in");
    if (factory == QStringLiteral("support.null-audio-sink") || driver.contains(QStringLiteral("module-null-sink")) ||
        driver.contains(QStringLiteral("module-null-source")))
        return QStringLiteral("Virtual");
    if (driver.contains(QStringLiteral("combine"))) return QStringLiteral("Aggregate");
    if (driver.contains(QStringLiteral("raop")) || api == QStringLiteral("raop")) return QStringLiteral("AirPlay");
    return QStringLiteral("Other");
}

AudioSnapshot PulseAudioSystem::snapshot() {
    Session session(server_);
    if (!session.connected()) return {};
    Collected c;
    pa_context* ctx = session.context();

    // The chain stops at the first failure, and later operations are then never even created.
    // Playback streams are collected before capture streams, which decides client order below.
    const bool ok =
        session.request(pa_context_get_server_info(
            ctx,
            [](pa_context*, const pa_server_info* info, void* data) {
                auto* c = static_cast<Collected*>(data);
                if (!info) return;
                c->defaultSink = QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "");
                c->defaultSource = QString::fromUtf8(info->default_source_name ? info->default_source_name : "");
            },
            &c)) &&
        session.request(pa_context_get_sink_info_list(
            ctx,
            [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                // List callbacks run once per entry and once more with eol set and no info, so
                // that last call must add nothing.
                if (eol || !info) return;
                auto* c = static_cast<Collected*>(data);
                AudioDeviceReading d;
                // Sinks and sources are numbered separately, so the top bit keeps their ids apart:
                // sink 3 stays 3, while source 3 becomes 0x80000003.
                d.id = info->index & 0x7fffffffu;
                d.outputChannels = info->sample_spec.channels;
                d.isRunning = info->state == PA_SINK_RUNNING;
                readDevice(info, d, info->driver, info->proplist);
                c->devices.append({d, QString::fromUtf8(info->name ? info->name : "")});
            },
            &c)) &&
        session.request(pa_context_get_source_info_list(
            ctx,
            [](pa_context*, const pa_source_info* info, int eol, void* data) {
                // Sources that monitor a sink are dropped. If the server's default source is one
                // of these, no input is marked as default.
                if (eol || !info || info->monitor_of_sink != PA_INVALID_INDEX) return;
                auto* c = static_cast<Collected*>(data);
                AudioDeviceReading d;
                d.id = info->index | 0x80000000u;
                d.inputChannels = info->sample_spec.channels;
                d.isRunning = info->state == PA_SOURCE_RUNNING;
                readDevice(info, d, info->driver, info->proplist);
                c->devices.append({d, QString::fromUtf8(info->name ? info->name : "")});
            },
            &c)) &&
        session.request(pa_context_get_sink_input_info_list(
            ctx,
            [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
                if (eol || !info) return;
                auto* c = static_cast<Collected*>(data);
                c->streams.append({info->index, false, info->corked != 0, pidOf(info->proplist),
                                   appIdOf(info->proplist),
                                   prop(info->proplist, PA_PROP_APPLICATION_NAME)});
            },
            &c)) &&
        session.request(pa_context_get_source_output_info_list(
            ctx,
            [](pa_context*, const pa_source_output_info* info, int eol, void* data) {
                if (eol || !info || isPeakMeter(info->resample_method, info->proplist)) return;
                auto* c = static_cast<Collected*>(data);
                c->streams.append({info->index, true, info->corked != 0, pidOf(info->proplist),
                                   appIdOf(info->proplist),
                                   prop(info->proplist, PA_PROP_APPLICATION_NAME)});
            },
            &c));
    // A server that stops answering part-way gives nothing rather than half a picture.
    if (!ok) return {};

    AudioSnapshot snap;
    for (auto& [device, serverName] : c.devices) {
        // Only the sink callback sets outputChannels, so it tells which default name to compare
        // with.
        device.isDefault = device.outputChannels > 0 ? serverName == c.defaultSink : serverName == c.defaultSource;
        snap.devices.append(device);
    }
    // Maps a pid to its position in snap.clients. A position stays valid when the list grows and
    // reallocates, where a pointer would not.
    std::map<qint32, qsizetype> byPid;
    for (const Stream& s : c.streams) {
        if (s.pid > 0) {
            if (auto it = byPid.find(s.pid); it != byPid.end()) {
                AudioClientReading& client = snap.clients[it->second];
                // Flags are only ever raised, so a paused stream cannot undo an active one: a
                // process with one active playback and one corked capture ends up playing and not
                // recording.
                if (!s.corked) (s.recording ? client.isRecording : client.isPlaying) = true;
                // The first non-empty id or name is kept; later streams only fill gaps.
                if (!client.bundleID && !s.appId.isEmpty()) client.bundleID = s.appId;
                if (!client.appName && !s.appName.isEmpty()) client.appName = s.appName;
                continue;
            }
        }
        AudioClientReading client;
        client.pid = s.pid;
        // A real pid fits in 31 bits, so ids with the top bit set cannot clash with one. Streams
        // without a pid each get their own client: index 5 becomes 0x80000005 for playback and
        // 0xC0000005 for recording.
        client.id = s.pid > 0 ? static_cast<quint32>(s.pid) : (s.index & 0x3fffffffu) | (s.recording ? 0xC0000000u : 0x80000000u);
        if (!s.appId.isEmpty()) client.bundleID = s.appId;
        if (!s.appName.isEmpty()) client.appName = s.appName;
        if (!s.corked) (s.recording ? client.isRecording : client.isPlaying) = true;
        // The size is read before the append, when it equals the position the new client will
        // take.
        if (s.pid > 0) byPid[s.pid] = snap.clients.size();
        snap.clients.append(client);
    }
    return snap;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
// The shared object holds no connection; each snapshot opens and closes its own.
std::shared_ptr<AudioSystem> AudioSystem::makeDefault() { return std::make_shared<linux_::PulseAudioSystem>(); }
} // namespace kestrova::platform
