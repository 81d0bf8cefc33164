/*
 * Throttles writes of the document's unsaved state into a recovery file. revision_ counts changes,
 * cleanRevision_ marks the last clean state and writtenRevision_ the one last written. changed()
 * records times, and schedule() arms a single-shot timer whose due() either re-arms it or calls
 * writeNow(). writeNow snapshots the document and hands it to the RecoveryWriter. Without a
 * writer, nothing is scheduled or written, but ended sessions can still be offered, read and
 * discarded.
 */
#include "app/recovery_keeper.h"

#include <algorithm>
#include <ctime>
#include <ostream>

#include "file/file_error.h"
#include "file/recovery_writer.h"
#include "table/step_document.h"

RecoveryKeeper::RecoveryKeeper(const StepDocument& document, const std::string& folder,
                               std::ostream& warnings, QObject* parent)
    : QObject(parent), document_(document), warnings_(warnings), folder_(folder) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { due(); });
    // Set one interval back, so the first write does not wait for the minimum spacing.
    lastWrite_ = Clock::now() - kInterval;
    try {
        writer_ =
            std::make_unique<RecoveryWriter>(std::make_unique<RecoverySession>(folder_), warnings_);
    } catch (const std::exception& error) {
        warnings_ << "Varolux: keine Wiederherstellung möglich ("
                  << (folder_.empty() ? std::string("kein Ordner") : folder_)
                  << "): " << error.what() << ".\n"
                  << std::flush;
    }
    // Created whether or not the writer exists, so offers still work.
    ended_ = std::make_unique<EndedSessions>(folder_, &warnings_);
}

RecoveryKeeper::~RecoveryKeeper() { finish(); }

void RecoveryKeeper::changed() {
    ++revision_;
    lastChange_ = Clock::now();
    // Later changes do not move pendingSince_, so the one-second limit counts from the first
    // unwritten change.
    if (!pendingSince_) pendingSince_ = lastChange_;
    schedule();
}

void RecoveryKeeper::clean() {
    // Marks the current revision as both clean and written, so finish writes nothing for it.
    cleanRevision_ = writtenRevision_ = revision_;
    pendingSince_.reset();
    timer_.stop();
    if (writer_) writer_->remove();
}

void RecoveryKeeper::finish() {
    timer_.stop();
    // Writes only an unwritten state. Resetting writer_ afterwards stops all later scheduling and
    // writing, so a second call does nothing.
    if (writer_ && revision_ != writtenRevision_) writeNow();
    writer_.reset();
}

// The next write: a short pause after the last change, but no later than a second after the
// first unwritten one, and never sooner than a second after the last write.
void RecoveryKeeper::schedule() {
    if (!writer_ || !pendingSince_) return;
    // With kQuiet 250 and kInterval 1000, a single change at 0 ms is written at 250 ms. Changes
    // every 200 ms keep pushing lastChange_ + 250, but pendingSince_ + 1000 caps the write at 1000
    // ms.
    const Clock::time_point at = std::max(
        lastWrite_ + kInterval, std::min(lastChange_ + kQuiet, *pendingSince_ + kInterval));
    // Rounded up to whole milliseconds so the timer does not fire before the point; a point
    // already past gives a zero wait.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now());
    timer_.start(std::max(wait, std::chrono::milliseconds(0)));
}

void RecoveryKeeper::due() {
    if (!pendingSince_) return;
    const Clock::time_point now = Clock::now();
    // The same limits are checked again against the clock now; if any still holds, the timer is
    // re-armed instead of writing.
    if (now < lastWrite_ + kInterval ||
        (now < lastChange_ + kQuiet && now < *pendingSince_ + kInterval)) {
        schedule();
        return;
    }
    writeNow();
}

void RecoveryKeeper::writeNow() {
    pendingSince_.reset();
    lastWrite_ = Clock::now();
    writtenRevision_ = revision_;
    // A state equal to the clean one writes no file; the timing bookkeeping above is still
    // updated.
    if (revision_ == cleanRevision_) return;
    RecoveryState state;
    state.steps = document_.steps();
    state.channels = document_.channels();
    // Wall-clock seconds, which the recovery bar shows as a date and time.
    state.writtenAt = std::int64_t(std::time(nullptr));
    state.table = document_.table().snapshot();
    state.setup = document_.setup();
    writer_->write(std::move(state));
}

std::optional<EndedSession> RecoveryKeeper::offered() {
    // Sessions this program has taken over and its own recovery file are left out, so it never
    // offers itself; without a writer, nothing is left out.
    std::vector<std::string> except;
    if (writer_) {
        except = writer_->takenOver();
        except.push_back(writer_->recoveryPath());
    }
    return ended_->newest(except);
}

std::optional<RecoveryState> RecoveryKeeper::takeOver(const EndedSession& session) {
    try {
        RecoveryState state = EndedSessions::read(session.recoveryPath);
        // The file is read first, so one that cannot be read is never taken over.
        if (writer_) writer_->takeOver(session.recoveryPath);
        return state;
    } catch (const std::exception& error) {
        warnings_ << "Varolux: Wiederherstellungsdatei " << session.recoveryPath
                  << " übergangen: " << error.what() << ".\n"
                  << std::flush;
        return std::nullopt;
    }
}

void RecoveryKeeper::discard(const EndedSession& session) {
    EndedSessions::remove(session.recoveryPath);
}
