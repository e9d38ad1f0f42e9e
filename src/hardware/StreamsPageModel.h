/*
 * Declares the bridge between two hardware monitors and the QML page that draws them. Setting a
 * monitor connects its signals to a private rebuild, which fills the cached members; the getters
 * return those members and compute nothing heavier than an emptiness test. The audio and display
 * halves share no state, so a change in one leaves the other's bindings alone. Tiles and rows of
 * one half share a notify signal, since they are replaced together.
 */
#pragma once

#include "hardware/AudioMonitor.h"
#include "hardware/DisplayMonitor.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kestrova::hardware {

// What the Streams section shows of the audio and display monitors: the three summary tiles, one map per
// device, audio client and display row (each with its `key` for an in-place list), all recomputed from
// the published lists whenever either monitor publishes.
class StreamsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::hardware::AudioMonitor* audio READ audio WRITE setAudio NOTIFY audioChanged)
    Q_PROPERTY(kestrova::hardware::DisplayMonitor* displays READ displays WRITE setDisplays NOTIFY displaysChanged)
    Q_PROPERTY(QString audioOutValue READ audioOutValue NOTIFY audioRowsChanged)
    Q_PROPERTY(QString audioOutDetail READ audioOutDetail NOTIFY audioRowsChanged)
    Q_PROPERTY(QColor audioOutTint READ audioOutTint NOTIFY audioRowsChanged)
    Q_PROPERTY(QString microphoneValue READ microphoneValue NOTIFY audioRowsChanged)
    Q_PROPERTY(QString microphoneDetail READ microphoneDetail NOTIFY audioRowsChanged)
    Q_PROPERTY(QString microphoneSymbol READ microphoneSymbol NOTIFY audioRowsChanged)
    Q_PROPERTY(QColor microphoneTint READ microphoneTint NOTIFY audioRowsChanged)
    Q_PROPERTY(QString displaysValue READ displaysValue NOTIFY displayRowsChanged)
    Q_PROPERTY(QString displaysDetail READ displaysDetail NOTIFY displayRowsChanged)
    Q_PROPERTY(QVariantList deviceRows READ deviceRows NOTIFY audioRowsChanged)
    Q_PROPERTY(bool hasDevices READ hasDevices NOTIFY audioRowsChanged)
    Q_PROPERTY(QVariantList clientRows READ clientRows NOTIFY audioRowsChanged)
    Q_PROPERTY(bool hasClients READ hasClients NOTIFY audioRowsChanged)
    Q_PROPERTY(QVariantList displayRows READ displayRows NOTIFY displayRowsChanged)
    Q_PROPERTY(bool hasDisplays READ hasDisplays NOTIFY displayRowsChanged)
public:
    explicit StreamsPageModel(QObject* parent = nullptr);

    AudioMonitor* audio() const { return audio_; }
    // Accepts null, which detaches the current monitor and empties the audio rows. Setting the
    // same monitor again does nothing.
    void setAudio(AudioMonitor* audio);
    DisplayMonitor* displays() const { return displays_; }
    // The display counterpart, with the same handling of null and of a repeated monitor.
    void setDisplays(DisplayMonitor* displays);

    QString audioOutValue() const { return audioOutValue_; }
    QString audioOutDetail() const { return audioOutDetail_; }
    QColor audioOutTint() const { return audioOutTint_; }
    QString microphoneValue() const { return microphoneValue_; }
    QString microphoneDetail() const { return microphoneDetail_; }
    QString microphoneSymbol() const { return microphoneSymbol_; }
    QColor microphoneTint() const { return microphoneTint_; }
    QString displaysValue() const { return displaysValue_; }
    QString displaysDetail() const { return displaysDetail_; }
    QVariantList deviceRows() const { return deviceRows_; }
    // Derived from the rows rather than stored, so it cannot disagree with them.
    bool hasDevices() const { return !deviceRows_.isEmpty(); }
    QVariantList clientRows() const { return clientRows_; }
    bool hasClients() const { return !clientRows_.isEmpty(); }
    QVariantList displayRows() const { return displayRows_; }
    bool hasDisplays() const { return !displayRows_.isEmpty(); }

    // The texts, as plain functions of the records.
    static QString perSecond(double bytesPerSecond); // whole bytes, "/s"
    static QString deviceFormatText(const AudioDeviceInfo& device);
    // Bytes per second as a number, to be worded by perSecond; 0 when the bit depth is unknown.
    static double deviceStreamRate(const AudioDeviceInfo& device);
    // Takes a fraction, not a percentage: 0.5 becomes "50%".
    static QString volumeText(float volume);
    static QString displaySubtitle(const DisplayInfo& display);
    // The default input matters only in the idle state, and the devices only while capturing.
    static QString microphoneDetailText(MicrophoneState state, const QList<AudioProcessInfo>& processes,
                                        const QList<AudioDeviceInfo>& devices,
                                        const std::optional<AudioDeviceInfo>& defaultInput);

signals:
    // Tells that the monitor pointer was swapped, not that its readings changed; the latter is
    // audioRowsChanged.
    void audioChanged();
    void displaysChanged();
    void audioRowsChanged();
    void displayRowsChanged();

private:
    // The audio tiles and rows anew: the tiles, one row a device, one a client (rebuildAudio's steps).
    void rebuildAudio();
    // Reads the default devices and microphone state from the monitor itself, in addition to the
    // lists passed in.
    void rebuildAudioTiles(const QList<AudioDeviceInfo>& devices, const QList<AudioProcessInfo>& processes);
    // The row cannot know its place in the list, so the caller says whether it is the last one,
    // which gets no divider.
    static QVariantMap deviceRow(const AudioDeviceInfo& device, bool last);
    static QList<AudioProcessInfo> listedClients(const QList<AudioProcessInfo>& processes);
    static QVariantMap clientRow(const AudioProcessInfo& process, bool inputRunning);
    // Adds the "detail" keys to a row that clientRow has begun.
    static void addRecordingLine(QVariantMap& row, const AudioProcessInfo& process);
    void rebuildDisplays();

    // The model does not own the monitors. A QPointer turns null when its object is destroyed
    // elsewhere, so a later rebuild finds no monitor instead of a dangling pointer.
    QPointer<AudioMonitor> audio_;
    QPointer<DisplayMonitor> displays_;
    // Kept so that a setter can cut exactly the connections it made for its own monitor.
    QList<QMetaObject::Connection> audioConnections_, displayConnections_;
    QString audioOutValue_, audioOutDetail_, microphoneValue_, microphoneDetail_, microphoneSymbol_;
    QColor audioOutTint_, microphoneTint_;
    QString displaysValue_, displaysDetail_;
    // Replaced as a whole on each rebuild; outside code gets copies through the getters.
    QVariantList deviceRows_, clientRows_, displayRows_;
};

} // namespace kestrova::hardware
