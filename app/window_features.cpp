#include "app/music_feature.h"
#include "app/window_parts.h"

void attachFeatures(const WindowParts& parts) { new MusicFeature(parts); }
