#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "file/recovery_folder.h"

class RecoveryWriter;
class StepDocument;

// Keeps the unsaved state of the document in this program's recovery file: within a second of
// the last change (a short pause after a burst of edits), at most once a second, and when the
// window closes. The snapshot is taken here; the writing happens on the writer's thread. A state
// that is new, loaded or saved with no change since has no file. Without a usable folder the
// keeper keeps nothing and says so in one line on `warnings`.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kQuiet{250};
    static constexpr std::chrono::milliseconds kInterval{1000};

    RecoveryKeeper(const StepDocument& document, const std::string& folder, std::ostream& warnings,
                   QObject* parent = nullptr);
    ~RecoveryKeeper() override;

    // The document changed.
    void changed();
    // The document is as a file or the start left it.
    void clean();
    // The window closes: an unsaved state is written now, and the session ends.
    void finish();

    // The newest session of an ended program that can be taken back; read from the folder now.
    [[nodiscard]] std::optional<EndedSession> offered();
    // The state of that session, which becomes this program's own; nothing when its file cannot
    // be read any longer (one line on `warnings`).
    [[nodiscard]] std::optional<RecoveryState> takeOver(const EndedSession& session);
    // That session's unsaved work is not wanted: its files go.
    void discard(const EndedSession& session);

private:
    using Clock = std::chrono::steady_clock;
    void schedule();
    void due();
    void writeNow();

    const StepDocument& document_;
    std::ostream& warnings_;
    std::string folder_;
    std::unique_ptr<RecoveryWriter> writer_;
    std::unique_ptr<EndedSessions> ended_;
    QTimer timer_;
    std::uint64_t revision_ = 0;
    std::uint64_t cleanRevision_ = 0;
    std::uint64_t writtenRevision_ = 0;
    std::optional<Clock::time_point> pendingSince_;
    Clock::time_point lastChange_;
    Clock::time_point lastWrite_;
};
