#pragma once

#include <QString>
#include <vector>

#include "fixtures/fixture.h"

class QIODevice;

// What one QLC+ fixture definition (.qxf) holds: each of its modes a type (a fixture at channel 1
// with no name yet), or why the file cannot be used.
struct QxfContents {
    std::vector<Fixture> types;
    // Empty when the file was read; else one line that says what is wrong with it.
    QString problem;
};

[[nodiscard]] QxfContents readQxf(const QString& path);
[[nodiscard]] QxfContents readQxf(QIODevice& device);
