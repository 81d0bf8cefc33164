#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

#include "fixtures/fixture.h"

// What the fixture library's folders hold: every mode of every definition read, sorted by
// manufacturer, model and mode, and one line for each file that was skipped.
struct FixtureLibrary {
    std::vector<Fixture> types;
    QStringList skipped;
    int files = 0;
    bool cancelled = false;
};

// The system's folder of QLC+ definitions, then the user's (~/.qlcplus/fixtures).
[[nodiscard]] QStringList fixtureFolders();
// Reads every .qxf file under the folders (a missing folder holds none). Stops early, with what
// it has read so far, once `cancel` is set; `progress` hears the files done and the files found.
[[nodiscard]] FixtureLibrary readFixtureLibrary(
    const QStringList& folders, const std::atomic_bool& cancel,
    const std::function<void(int done, int total)>& progress = {});
// The line that names a file that was skipped, and why.
[[nodiscard]] QString skippedLine(const QString& path, const QString& problem);
