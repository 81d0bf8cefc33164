#include "app/window_parts.h"

void attachFeatures(const WindowParts& parts) { static_cast<void>(parts); }
