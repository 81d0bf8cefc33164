#include "app/fixture_management.h"
#include "app/help/help_menu.h"
#include "app/window_parts.h"

// Hilfe keeps itself last on the menu bar, whatever attaches after it.
void attachFeatures(const WindowParts& parts) {
    new FixtureManagement(parts);
    new HelpMenu(parts.window);
}
