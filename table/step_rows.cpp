#include "step_rows.h"
