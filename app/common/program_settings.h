#pragma once

#include <QSettings>

// What the program keeps between runs (the preview's place), in the user's configuration folder:
// ~/.config/Varolux/varolux.conf. Tests point QSettings' user folder elsewhere first.
[[nodiscard]] QSettings programSettings();
