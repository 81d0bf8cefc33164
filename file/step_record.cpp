#include "step_record.h"
