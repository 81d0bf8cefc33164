/*
 * Holds the built-in fixture types from construction and reads the library folders once on a
 * low-priority thread. Progress crosses back by queued invocation; when the thread finishes,
 * takeLibrary() appends the read types on the catalogue's own thread and signals typesChanged().
 * addDefinition() inserts one file's types just after the built-ins. The destructor sets the
 * atomic cancel flag and waits for the reader.
 */
#include "app/patching/fixture_catalogue.h"

#include <QThread>
#include <QtGlobal>
#include <utility>

#include "fixture_library/fixture_library.h"
#include "fixture_library/qxf_reader.h"
#include "fixtures/builtin_types.h"

FixtureCatalogue::FixtureCatalogue(QStringList folders, QObject* parent)
    : QObject(parent), folders_(std::move(folders)), types_(builtinFixtureTypes()) {
    // builtinCount_ marks where addDefinition() inserts, between the built-ins and everything
    // after them.
    builtinCount_ = static_cast<int>(types_.size());
}

FixtureCatalogue::~FixtureCatalogue() {
    if (!thread_) return;
    cancel_ = true;
    // Waiting before the delete keeps the reader from touching members that are being destroyed.
    thread_->wait();
    delete thread_;
}

void FixtureCatalogue::startReading() {
    // Reads at most once: not while a thread runs, nor after the library has been taken.
    if (thread_ || read_) return;
    thread_ = QThread::create([this] {
        FixtureLibrary library = readFixtureLibrary(folders_, cancel_, [this](int done, int total) {
            // Queued so progressed() is emitted on the catalogue's thread, not the reader's.
            QMetaObject::invokeMethod(
                this, [this, done, total] { emit progressed(done, total); }, Qt::QueuedConnection);
        });
        // The reader writes only readTypes_ and skipped_; they are read in takeLibrary() after the
        // thread has finished.
        readTypes_ = std::move(library.types);
        skipped_ = std::move(library.skipped);
    });
    // finished comes from the reader thread, so this automatic connection queues takeLibrary()
    // onto the catalogue's thread.
    connect(thread_, &QThread::finished, this, &FixtureCatalogue::takeLibrary);
    thread_->start(QThread::LowPriority);
}

void FixtureCatalogue::takeLibrary() {
    // deleteLater, because this runs in response to the thread's own finished signal.
    thread_->deleteLater();
    thread_ = nullptr;
    read_ = true;
    for (const QString& line : std::as_const(skipped_)) qWarning("%s", qUtf8Printable(line));
    // Library types go after the built-ins and any definitions added meanwhile.
    std::move(readTypes_.begin(), readTypes_.end(), std::back_inserter(types_));
    readTypes_.clear();
    emit typesChanged();
}

QString FixtureCatalogue::addDefinition(const QString& path) {
    QxfContents contents = readQxf(path);
    if (!contents.problem.isEmpty()) return skippedLine(path, contents.problem);
    if (contents.types.empty()) return skippedLine(path, QStringLiteral("keine Betriebsart"));
    // Each file's types go directly after the built-ins, ahead of earlier added ones, shifting the
    // indices of all later types; typesChanged() lets views rebuild.
    std::move(contents.types.begin(), contents.types.end(),
              std::inserter(types_, types_.begin() + builtinCount_));
    emit typesChanged();
    return {};
}
