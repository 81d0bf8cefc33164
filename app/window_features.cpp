#include "app/fixture_management.h"
#include "app/fixture_tools.h"
#include "app/help/help_menu.h"
#include "app/music_feature.h"
#include "app/timeline_feature.h"
#include "app/window_parts.h"

// In the order of their menus; Hilfe keeps itself last on the menu bar, whatever attaches after it.
void attachFeatures(const WindowParts& parts) {
    new FixtureManagement(parts);
    new FixtureTools(parts);
    new MusicFeature(parts);
    new TimelineFeature(parts);
    new HelpMenu(parts.window);
}
