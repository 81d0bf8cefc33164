#include "switching_sequence.h"
