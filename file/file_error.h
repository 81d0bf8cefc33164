#pragma once

#include <stdexcept>
#include <string>

// A failed file service: the code and the German text the user is shown.
class FileError : public std::runtime_error {
public:
    static constexpr int kFileNotFound = 2;
    static constexpr int kPathNotFound = 3;
    static constexpr int kTooManyOpenFiles = 4;
    static constexpr int kAccessDenied = 5;
    static constexpr int kReadPastEnd = 100;
    static constexpr int kDiskFull = 101;

    explicit FileError(int code);
    [[nodiscard]] int code() const noexcept { return code_; }

    [[nodiscard]] static std::string textFor(int code);
    // The code for a system error number (errno) met while opening, reading or writing.
    [[nodiscard]] static int codeForErrno(int err) noexcept;

private:
    int code_;
};
