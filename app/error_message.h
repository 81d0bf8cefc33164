#pragma once

#include <QString>
#include <exception>
#include <iosfwd>

// What the error box says about an exception that ended a handler: a file error its own text,
// running out of memory "Zu wenig Arbeitsspeicher.", anything else "Interner Fehler.". The
// details of an internal fault mean nothing to the user, so they go to details instead.
[[nodiscard]] QString errorMessage(const std::exception_ptr& error, std::ostream& details);
