#include "file_error.h"
