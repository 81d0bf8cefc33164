/*
 * Builds FileError values from the file layer's own codes and from system error numbers.
 * mappedCode folds related errno values onto the six codes, and the private constructor picks the
 * text: the German table text for a code, or "E/A-Fehler n" for an error number that has no code.
 */
#include "file/file_error.h"

#include <cerrno>

#include "file/file_error_texts.h"

namespace {

// The code of a system error number, or 0 when it has none.
int mappedCode(int err) noexcept {
    // 0 can mean "no mapping" because no case returns it; fromErrno and codeForErrno both test for
    // it.
    switch (err) {
        case ENOENT:
            return FileError::kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return FileError::kPathNotFound;
        case EMFILE:
        case ENFILE:
            return FileError::kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return FileError::kAccessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return FileError::kDiskFull;
        default:
            return 0;
    }
}

std::string ioErrorText(int n) {
    std::string text = file_error_texts::kIoErrorPrefix;
    text += std::to_string(n);
    return text;
}

}  // namespace

FileError::FileError(int code) : FileError(code, 0) {}

// A nonzero systemError wins: the text is ioErrorText of that number, even when the number equals
// one of the six codes.
FileError::FileError(int code, int systemError)
    : std::runtime_error(systemError != 0 ? ioErrorText(systemError) : textFor(code)),
      code_(code),
      systemError_(systemError) {}

FileError FileError::fromErrno(int err) {
    if (const int code = mappedCode(err); code != 0) return FileError(code);
    // When there is no mapping, the number becomes both code and systemError, so code() still
    // reports it and the text reads "E/A-Fehler err".
    return FileError(err, err);
}

std::string FileError::textFor(int code) {
    switch (code) {
        case kFileNotFound:
            return file_error_texts::kFileNotFound;
        case kPathNotFound:
            return file_error_texts::kPathNotFound;
        case kTooManyOpenFiles:
            return file_error_texts::kTooManyOpenFiles;
        case kAccessDenied:
            return file_error_texts::kAccessDenied;
        case kReadPastEnd:
            return file_error_texts::kReadPastEnd;
        case kDiskFull:
            return file_error_texts::kDiskFull;
        default:
            return ioErrorText(code);
    }
}

int FileError::codeForErrno(int err) noexcept {
    const int code = mappedCode(err);
    return code != 0 ? code : err;
}
