/*
 * Turns a caught exception into the error box's text by rethrowing it and matching its type; the
 * details of an internal fault are written to the given stream.
 */
#include "app/error_message.h"

#include <new>
#include <ostream>

#include "file/file_error.h"

namespace {

constexpr char kOutOfMemory[] = "Zu wenig Arbeitsspeicher.";
constexpr char kInternalError[] = "Interner Fehler.";

}  // namespace

QString errorMessage(const std::exception_ptr& error, std::ostream& details) {
    try {
        std::rethrow_exception(error);
    } catch (const FileError& fileError) {
        // FileError is caught first, so its own text wins over the generic cases.
        return QString::fromUtf8(fileError.what());
    } catch (const std::bad_alloc&) {
        return QString::fromUtf8(kOutOfMemory);
    } catch (const std::exception& unexpected) {
        details << "Varolux: " << kInternalError << ' ' << unexpected.what() << '\n';
    } catch (...) {
        details << "Varolux: " << kInternalError << " Ausnahme ohne Beschreibung\n";
    }
    return QString::fromUtf8(kInternalError);
}
