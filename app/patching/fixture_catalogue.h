#pragma once

#include <QObject>
#include <QStringList>
#include <atomic>
#include <vector>

#include "fixtures/fixture.h"

class QThread;

// The fixture types the user picks from: the built-in ones at once, then those of the QLC+
// library's folders, read once off the window thread. Closing the program cancels the reading.
class FixtureCatalogue : public QObject {
    Q_OBJECT
public:
    explicit FixtureCatalogue(QStringList folders, QObject* parent = nullptr);
    ~FixtureCatalogue() override;

    // The built-in types first, then the library's as far as they have been read.
    [[nodiscard]] const std::vector<Fixture>& types() const noexcept { return types_; }
    [[nodiscard]] int builtinCount() const noexcept { return builtinCount_; }
    [[nodiscard]] bool reading() const noexcept { return thread_ != nullptr; }
    [[nodiscard]] bool read() const noexcept { return read_; }
    // Starts reading the library unless it is being read or has been.
    void startReading();
    // Takes one definition the user opens; the text of its problem, or empty.
    QString addDefinition(const QString& path);

signals:
    // Files done of the files found.
    void progressed(int done, int total);
    // types() holds the library now.
    void typesChanged();

private:
    void takeLibrary();

    QStringList folders_;
    std::vector<Fixture> types_;
    int builtinCount_ = 0;
    bool read_ = false;
    std::atomic_bool cancel_ = false;
    QThread* thread_ = nullptr;
    std::vector<Fixture> readTypes_;
    QStringList skipped_;
};
