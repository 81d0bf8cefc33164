/*
 * Builds the list of fixture types by reading every .qxf file under the given folders. Files are
 * gathered folder by folder, each folder's list sorted by path, so the reading order is stable; a
 * file with a problem adds one skipped line instead of types. The finished list is sorted stably
 * by manufacturer and model, so the modes of one model keep their order from the file.
 */
#include "fixture_library/fixture_library.h"

#include <QDir>
#include <QDirIterator>
#include <algorithm>
#include <tuple>

#include "fixture_library/qxf_reader.h"

namespace {

[[nodiscard]] QStringList definitionFiles(const QStringList& folders) {
    QStringList files;
    for (const QString& folder : folders) {
        // Searches subfolders too; a folder that does not exist yields no files.
        QDirIterator found(folder, {QStringLiteral("*.qxf")}, QDir::Files,
                           QDirIterator::Subdirectories);
        QStringList here;
        while (found.hasNext()) here << found.next();
        here.sort();
        files << here;
    }
    return files;
}

}  // namespace

QStringList fixtureFolders() {
    return {QStringLiteral("/usr/share/qlcplus/fixtures"),
            QDir::homePath() + QStringLiteral("/.qlcplus/fixtures")};
}

QString skippedLine(const QString& path, const QString& problem) {
    return QStringLiteral("Gerätedefinition übersprungen: %1: %2").arg(path, problem);
}

FixtureLibrary readFixtureLibrary(const QStringList& folders, const std::atomic_bool& cancel,
                                  const std::function<void(int, int)>& progress) {
    FixtureLibrary library;
    const QStringList files = definitionFiles(folders);
    for (const QString& path : files) {
        // Checked before each file; once set, reading stops and the types read so far are still
        // sorted and returned.
        if (cancel.load(std::memory_order_relaxed)) {
            library.cancelled = true;
            break;
        }
        QxfContents contents = readQxf(path);
        if (!contents.problem.isEmpty()) {
            library.skipped << skippedLine(path, contents.problem);
        } else {
            std::move(contents.types.begin(), contents.types.end(),
                      std::back_inserter(library.types));
        }
        ++library.files;
        // Counts every file, including skipped ones, against the total found.
        if (progress) progress(library.files, static_cast<int>(files.size()));
    }
    std::stable_sort(
        library.types.begin(), library.types.end(), [](const Fixture& a, const Fixture& b) {
            return std::tie(a.manufacturer, a.model) < std::tie(b.manufacturer, b.model);
        });
    return library;
}
