#pragma once

#include <stdexcept>
#include <string>

// A failed file service: the code and the German text the user is shown (without the full stop,
// which the error box adds).
//
// code() is one of the six codes below, or, for a system error that has none of them, the
// system's error number n with the text "E/A-Fehler n". Some error numbers equal one of the six
// codes (EIO is 5, like kAccessDenied); such an error keeps its own text, and systemError() tells
// the two apart.
class FileError : public std::runtime_error {
public:
    static constexpr int kFileNotFound = 2;
    static constexpr int kPathNotFound = 3;
    static constexpr int kTooManyOpenFiles = 4;
    static constexpr int kAccessDenied = 5;
    static constexpr int kReadPastEnd = 100;
    static constexpr int kDiskFull = 101;

    // An error with the text of its code: the table's text, or "E/A-Fehler code" for any other.
    explicit FileError(int code);
    // The error for a system error number (errno) met while opening, reading or writing.
    [[nodiscard]] static FileError fromErrno(int err);

    [[nodiscard]] int code() const noexcept { return code_; }
    // The system error number when it has no code of its own, otherwise 0.
    [[nodiscard]] int systemError() const noexcept { return systemError_; }

    [[nodiscard]] static std::string textFor(int code);
    // The code for a system error number: one of the six codes, or err itself when none fits.
    // ENOENT gives kFileNotFound; the caller tells a missing folder (kPathNotFound) apart.
    [[nodiscard]] static int codeForErrno(int err) noexcept;

private:
    FileError(int code, int systemError);

    int code_;
    int systemError_;
};
