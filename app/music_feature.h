#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <optional>

#include "app/common/music_transport.h"
#include "app/window_parts.h"
#include "table/step_document.h"

class MusicDecoder;
class MusicState;
class MusicPlayer;
class QAction;
class QMenu;
class QThread;
struct DecodedMusic;

// The animation's music: the menu "Musik" with loading, removing, finding the beat and putting
// steps on it; reading the file named by the document, playing it along with the preview, and
// the beats tapped while it plays.
class MusicFeature : public QObject, public MusicTransport {
    Q_OBJECT
public:
    explicit MusicFeature(const WindowParts& parts);
    ~MusicFeature() override;

    void play(double fromSeconds, double rate) override;
    void pause() override;
    [[nodiscard]] double position() const override;

    [[nodiscard]] MusicPlayer& player() noexcept { return *player_; }
    // The music read, for finding its beats; none while reading or without music.
    [[nodiscard]] const DecodedMusic* decoded() const noexcept { return decoded_.get(); }
    [[nodiscard]] bool busy() const noexcept;

    QMenu* musicMenu;
    QAction* loadMusicAction;
    QAction* removeMusicAction;
    QAction* findBeatAction;
    QAction* stepsOnBeatAction;

signals:
    // Reading, or finding the beats, has ended, with a result or without.
    void workDone();

private:
    void buildMenu();
    void loadTriggered();
    void removeTriggered();
    void findBeatTriggered();
    void stepsOnBeatTriggered();
    void followDocument();
    void musicRead(const QString& path, std::shared_ptr<const DecodedMusic> music);
    void musicFailed(const QString& path, const QString& reason);
    void forgetMusic();
    void cancelWork();
    void stopBeatSearch();
    void updateActions();
    void tapped(int step, double seconds);
    void moveBeatTo(double heard);
    void warn(const QString& text);

    WindowParts parts_;
    MusicDecoder* decoder_;
    MusicPlayer* player_;
    QPointer<MusicState> musicAlive_;
    QString path_;
    std::shared_ptr<const DecodedMusic> decoded_;
    QThread* beatSearch_ = nullptr;
    std::shared_ptr<std::atomic<bool>> beatCancel_;

    // The taps of one playback: each tapped step's time, the tap that ended the last one.
    struct Tap {
        int step = 0;
        double seconds = 0;
    };
    std::map<int, StepTime> tappedTimes_;
    std::optional<Tap> lastTap_;
    bool tapsInHistory_ = false;
};
