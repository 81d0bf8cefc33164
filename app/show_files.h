#pragma once

#include <QString>
#include <string>

class Dialogs;
class QWidget;
class StepDocument;

// Loads and saves an animation together with its show file (the patch and the music beside
// NAME.dmx in NAME.varolux.json). What of a show file cannot be read is one information box that
// names the file; the animation loads with the rest. Keys of the show file this program does not
// know are written back on the next save.
class ShowFiles {
public:
    // The steps and the setup as one step ("laden"). Throws FileError for the animation file,
    // changing nothing.
    void load(StepDocument& document, const QString& name, Dialogs& dialogs, QWidget* parent);
    // The animation, then its show file. Throws FileError.
    void save(const StepDocument& document, const QString& name);

private:
    std::string otherKeys_;
};
