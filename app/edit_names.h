#pragma once

#include <QString>

#include "table/edit_history.h"

// The name of an undoable step as the edit menu shows it.
[[nodiscard]] QString editName(EditKind kind);
