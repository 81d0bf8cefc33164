/*
 * Checks how FileError turns a code or a system error number into the code, message and system
 * number it reports. Each named code has a fixed text, and any other number gets a generic text
 * that carries the number. fromErrno first maps the error number through codeForErrno. Only a
 * number with no mapping is kept as the code and also reported by systemError.
 */
#include "file/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(FileError, TextsOfTheCodes) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {FileError::kFileNotFound, "Datei nicht gefunden"},
        {FileError::kPathNotFound, "Ung\xC3\xBCltiger Dateiname"},
        {FileError::kTooManyOpenFiles,
         "Zu viele ge\xC3\xB6"
         "ffnete Dateien"},
        {FileError::kAccessDenied, "Dateizugriff verweigert"},
        {FileError::kReadPastEnd, "Versuch hinter dem Dateiende zu lesen"},
        {FileError::kDiskFull, "Zu wenig Speicherplatz"},
        {7, "E/A-Fehler 7"},
        {1117, "E/A-Fehler 1117"},
    };
    // Each case is checked four ways: the code kept, what(), the static textFor, and a systemError
    // of 0, since an error built from a code carries no system number.
    for (const auto& c : cases) {
        const FileError error(c.code);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_STREQ(error.what(), c.text);
        EXPECT_EQ(FileError::textFor(c.code), c.text);
        EXPECT_EQ(error.systemError(), 0);
    }
    // The constructor takes a plain int, so a number equal to a named code behaves as that code: 3
    // gives the same text as kPathNotFound in the table above.
    EXPECT_EQ(FileError(2).code(), 2);
    // The escaped bytes in the table and this literal must be the same text, so this holds only
    // when the source is compiled as UTF-8.
    EXPECT_EQ(std::string(FileError(3).what()), "Ungültiger Dateiname") << "UTF-8 in the source";
}

TEST(FileError, SystemErrorNumbers) {
    const struct {
        int err;
        int code;
    } cases[] = {
        {ENOENT, FileError::kFileNotFound},
        {ENOTDIR, FileError::kPathNotFound},
        {ENAMETOOLONG, FileError::kPathNotFound},
        {ELOOP, FileError::kPathNotFound},
        {EMFILE, FileError::kTooManyOpenFiles},
        {ENFILE, FileError::kTooManyOpenFiles},
        {EACCES, FileError::kAccessDenied},
        {EPERM, FileError::kAccessDenied},
        {EROFS, FileError::kAccessDenied},
        {EISDIR, FileError::kAccessDenied},
        {ENOSPC, FileError::kDiskFull},
        {EDQUOT, FileError::kDiskFull},
        {EFBIG, FileError::kDiskFull},
        {EXDEV, EXDEV},
        {EOVERFLOW, EOVERFLOW},
    };
    for (const auto& c : cases) {
        // Several system numbers map onto one code, for example ENAMETOOLONG and ELOOP both onto
        // kPathNotFound; EXDEV and EOVERFLOW have no mapping and come back unchanged.
        EXPECT_EQ(FileError::codeForErrno(c.err), c.code) << c.err;
        const FileError error = FileError::fromErrno(c.err);
        EXPECT_EQ(error.code(), c.code) << c.err;
        EXPECT_EQ(error.what(), FileError::textFor(c.code)) << c.err;
    }
}

TEST(FileError, AnUnmappedNumberKeepsItsOwnTextWhereItEqualsACode) {
    const FileError io = FileError::fromErrno(EIO);
    EXPECT_EQ(io.code(), EIO);
    EXPECT_STREQ(io.what(), ("E/A-Fehler " + std::to_string(EIO)).c_str());
    // A number with no mapping keeps its system number, while a mapped one such as EACCES reports
    // 0.
    EXPECT_EQ(io.systemError(), EIO);

    const FileError denied = FileError::fromErrno(EACCES);
    EXPECT_STREQ(denied.what(), "Dateizugriff verweigert");
    EXPECT_EQ(denied.systemError(), 0);

    const FileError cross = FileError::fromErrno(EXDEV);
    EXPECT_STREQ(cross.what(), ("E/A-Fehler " + std::to_string(EXDEV)).c_str());
}

}  // namespace
