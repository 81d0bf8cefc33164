/*
 * Decodes a music file on a worker thread with QAudioDecoder into one mono float track, halving
 * the sample rate when it is high. read stops any earlier worker, then starts a new Worker on a
 * new QThread. The worker mixes each buffer down and reports progress, and over_ lets it emit at
 * most one of finished, failed or cancelled. A shared atomic flag lets the owner cancel. Each
 * relayed signal is dropped unless it comes from the current worker, so the results of a replaced
 * read never reach listeners.
 */
#include "audio/music_decoder.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QThread>
#include <QUrl>

namespace {

// Music read at this rate or above is kept at half of it: beats and the waveform need no more,
// and five minutes take half the memory.
constexpr int kHalvedFromRate = 32000;

// Averages the channels of each frame and scales the result toward -1 to 1. When halving, pairs of
// mixed frames are averaged into one sample. pending carries an odd frame over to the next buffer:
// frames a, b, c give (a+b)/2 and leave c waiting.
template <typename Sample>
void mixDown(const Sample* data, qsizetype frames, int channels, float scale, DecodedMusic& into,
             float& pending, bool& hasPending, bool halve) {
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += float(data[frame * channels + c]);
        const float mixed = sum * scale / float(channels);
        if (!halve) {
            into.samples.push_back(mixed);
        } else if (hasPending) {
            into.samples.push_back((pending + mixed) / 2);
            hasPending = false;
        } else {
            pending = mixed;
            hasPending = true;
        }
    }
}

}  // namespace

class MusicDecoder::Worker : public QObject {
    Q_OBJECT
public:
    Worker(QString path, std::shared_ptr<std::atomic<bool>> cancel)
        : path_(std::move(path)), cancel_(std::move(cancel)) {}

    void start() {
        // Created in start, which runs on the worker's thread, as a child of the worker, so the
        // decoder lives on that thread too.
        decoder_ = new QAudioDecoder(this);
        connect(decoder_, &QAudioDecoder::bufferReady, this, &Worker::take);
        connect(decoder_, &QAudioDecoder::finished, this, &Worker::done);
        // Every decoder error ends in fail; its code is not kept.
        connect(decoder_, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
                [this] { fail(); });
        decoder_->setSource(QUrl::fromLocalFile(path_));
        decoder_->start();
    }

signals:
    void progress(int percent);
    void finished(const QString& path, std::shared_ptr<const DecodedMusic> music);
    void failed(const QString& path, const QString& reason);
    void cancelled();

private:
    void take() {
        const QAudioBuffer buffer = decoder_->read();
        // The buffer is read even when cancelling. Only the first cancelled buffer emits
        // cancelled, and over_ silences the rest.
        if (cancel_->load()) {
            decoder_->stop();
            if (!over_) emit cancelled();
            over_ = true;
            return;
        }
        if (!buffer.isValid() || over_) return;
        const QAudioFormat format = buffer.format();
        // The rate is fixed from the first buffer. For example, 44100 is halved to 22050, while
        // 22050 stays as it is.
        if (music_.sampleRate == 0) {
            halve_ = format.sampleRate() >= kHalvedFromRate;
            music_.sampleRate = halve_ ? format.sampleRate() / 2 : format.sampleRate();
        }
        const int channels = std::max(1, format.channelCount());
        const qsizetype frames = buffer.frameCount();
        switch (format.sampleFormat()) {
            case QAudioFormat::Int16:
                // Dividing by 32768 maps the lowest int16 value, -32768, to exactly -1.
                mixDown(buffer.constData<qint16>(), frames, channels, 1.0f / 32768, music_,
                        pending_, hasPending_, halve_);
                break;
            case QAudioFormat::Int32:
                mixDown(buffer.constData<qint32>(), frames, channels, 1.0f / 2147483648.0f, music_,
                        pending_, hasPending_, halve_);
                break;
            case QAudioFormat::Float:
                mixDown(buffer.constData<float>(), frames, channels, 1.0f, music_, pending_,
                        hasPending_, halve_);
                break;
            // Unsigned 8-bit samples centre on 128: 0 becomes -1 and 255 becomes about 0.99.
            case QAudioFormat::UInt8: {
                std::vector<float> centred;
                const auto* data = buffer.constData<quint8>();
                centred.reserve(std::size_t(frames * channels));
                for (qsizetype i = 0; i < frames * channels; ++i)
                    centred.push_back((float(data[i]) - 128) / 128);
                mixDown(centred.data(), frames, channels, 1.0f, music_, pending_, hasPending_,
                        halve_);
                break;
            }
            // Buffers in an unknown format add no samples.
            case QAudioFormat::Unknown:
            case QAudioFormat::NSampleFormats:
                break;
        }
        const qint64 duration = decoder_->duration();
        if (duration > 0) {
            const int percent =
                int(std::clamp<qint64>(decoder_->position() * 100 / duration, 0, 99));
            if (percent != percent_) emit progress(percent_ = percent);
        }
    }

    void done() {
        if (over_) return;
        over_ = true;
        // A file that decodes to no samples at all fails instead of finishing.
        if (music_.samples.empty()) {
            emit failed(path_, QString::fromUtf8("Die Datei enthält keine Töne."));
            return;
        }
        emit progress(100);
        // The samples are moved into a shared const object, so the receiving thread gets them
        // without a copy.
        emit finished(path_, std::make_shared<const DecodedMusic>(std::move(music_)));
    }

    void fail() {
        if (over_) return;
        over_ = true;
        emit failed(path_,
                    QString::fromUtf8("Ihr Format ist unbekannt oder die Datei ist beschädigt."));
    }

    QString path_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    QAudioDecoder* decoder_ = nullptr;
    DecodedMusic music_;
    float pending_ = 0;
    bool hasPending_ = false;
    bool halve_ = false;
    bool over_ = false;
    int percent_ = -1;
};

MusicDecoder::MusicDecoder(QObject* parent) : QObject(parent) {
    // Registered so the finished signal can carry the shared pointer across threads through a
    // queued connection.
    qRegisterMetaType<std::shared_ptr<const DecodedMusic>>();
}

MusicDecoder::~MusicDecoder() { stopWorker(); }

void MusicDecoder::read(const QString& path) {
    stopWorker();
    // Each read gets its own flag, so a stopped worker keeps its flag set.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    thread_ = new QThread(this);
    worker_ = new Worker(path, cancel_);
    worker_->moveToThread(thread_);
    // The worker is deleted on its own thread once that thread's event loop ends.
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(thread_, &QThread::started, worker_, &Worker::start);
    connect(worker_, &Worker::progress, this, &MusicDecoder::progress);
    const Worker* worker = worker_;
    // stopWorker sets worker_ to null, so signals from a replaced or stopped worker fail this
    // check and are dropped.
    const auto ended = [this, worker] {
        if (worker != worker_) return false;
        reading_ = false;
        return true;
    };
    connect(worker_, &Worker::finished, this,
            [this, ended](const QString& name, std::shared_ptr<const DecodedMusic> music) {
                if (ended()) emit finished(name, std::move(music));
            });
    connect(worker_, &Worker::failed, this, [this, ended](const QString& name, const QString& why) {
        if (ended()) emit failed(name, why);
    });
    connect(worker_, &Worker::cancelled, this, [this, ended] {
        if (ended()) emit cancelled();
    });
    reading_ = true;
    thread_->start();
}

void MusicDecoder::cancel() {
    if (!reading_) return;
    cancel_->store(true);
    stopWorker();
    // cancelled is emitted here because stopWorker has already cleared worker_, so the worker's
    // own cancelled signal is dropped.
    emit cancelled();
}

void MusicDecoder::stopWorker() {
    if (!thread_) return;
    // Setting the flag makes the worker stop the decoder at its next buffer.
    if (cancel_) cancel_->store(true);
    worker_ = nullptr;
    reading_ = false;
    thread_->quit();
    // Blocks until the thread's event loop has ended; only then is the thread deleted.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

#include "music_decoder.moc"
