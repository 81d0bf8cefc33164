#include "app/fixture_tools.h"
#include "app/window_parts.h"

void attachFeatures(const WindowParts& parts) { new FixtureTools(parts); }
