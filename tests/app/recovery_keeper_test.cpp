#include "app/recovery_keeper.h"

#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "file/recovery_folder.h"
#include "table/step_document.h"
#include "table/step_limits.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// When the keeper writes the recovery file: timed against the clock, on the event loop.
class RecoveryKeeperTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> temp_;
    std::string folder_;
    StepDocument document_;
    std::ostringstream warnings_;
    int typed_ = 0;

    // The keeper's own recovery file, once written.
    std::optional<std::string> written() const {
        if (!std::filesystem::exists(folder_)) return std::nullopt;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            if (entry.path().extension() == ".recovery") return entry.path().string();
        return std::nullopt;
    }
    void type(RecoveryKeeper& keeper) {
        document_.setCell(kFirstChannelCol, 1, std::to_string(++typed_));
        keeper.changed();
    }

private slots:
    void init() {
        temp_ = std::make_unique<QTemporaryDir>();
        folder_ = temp_->filePath(QStringLiteral("varolux")).toStdString();
    }
    void cleanup() { QCOMPARE(QString::fromStdString(warnings_.str()), QString()); }

    // Held keys or DMX takes change the document every 100 ms: the work is written within about a
    // second of the first change all the same, not only once the changes pause.
    void changesThatKeepComingAreWrittenWithinASecond() {
        RecoveryKeeper keeper(document_, folder_, warnings_);
        const auto start = Clock::now();
        std::optional<Clock::duration> seen;
        // Long enough that a write held back until the changes pause is never seen.
        while (Clock::now() - start < 3s && !seen) {
            type(keeper);
            QTest::qWait(100);
            if (written()) seen = Clock::now() - start;
        }
        QVERIFY2(seen, "nothing written while the changes kept coming");
        // A second after the first change, with room for a busy machine.
        QVERIFY2(*seen <= 2s, qPrintable(QStringLiteral("written after %1 ms").arg(*seen / 1ms)));
    }

    // The offer at the next start names the time of the last change, not of the closing.
    void closingAfterTheLastWriteWritesNothingAgain() {
        RecoveryKeeper keeper(document_, folder_, warnings_);
        type(keeper);
        QTRY_VERIFY_WITH_TIMEOUT(written().has_value(), 3000);
        const std::string path = *written();
        const std::int64_t first = EndedSessions::read(path).writtenAt;
        // The clock's second moves on before the closing.
        QTest::qWait(1100);
        keeper.finish();
        QCOMPARE(EndedSessions::read(path).writtenAt, first);
    }
};

QTEST_GUILESS_MAIN(RecoveryKeeperTest)
#include "recovery_keeper_test.moc"
