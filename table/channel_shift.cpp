#include "channel_shift.h"
