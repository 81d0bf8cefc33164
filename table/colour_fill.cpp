#include "colour_fill.h"
