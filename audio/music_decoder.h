#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

#include "audio/decoded_music.h"

class QThread;

// Reads a music file's samples through Qt Multimedia on a thread of its own, so the window goes
// on while five minutes of music are read. One file at a time: a new read cancels the one under
// way. Its signals arrive on the thread the decoder lives on.
class MusicDecoder : public QObject {
    Q_OBJECT
public:
    explicit MusicDecoder(QObject* parent = nullptr);
    ~MusicDecoder() override;

    void read(const QString& path);
    // The read under way ends without a result; nothing when none is.
    void cancel();
    [[nodiscard]] bool reading() const noexcept { return reading_; }

signals:
    // 0 ... 100, now and then.
    void progress(int percent);
    void finished(const QString& path, std::shared_ptr<const DecodedMusic> music);
    // Why the file cannot be read, in German.
    void failed(const QString& path, const QString& reason);
    void cancelled();

private:
    class Worker;
    void stopWorker();

    QThread* thread_ = nullptr;
    Worker* worker_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel_;
    bool reading_ = false;
};
