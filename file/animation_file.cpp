#include "animation_file.h"
