#include "app/fixture_management.h"
#include "app/window_parts.h"

void attachFeatures(const WindowParts& parts) { new FixtureManagement(parts); }
