#pragma once

#include <string>
#include <string_view>

class FileIo;
class UniqueFd;

// The folder that holds `path`: "." for a bare name, "/" for a name directly under the root.
[[nodiscard]] std::string parentOf(const std::string& path);
// The last component of `path`.
[[nodiscard]] std::string baseOf(const std::string& path);
[[nodiscard]] std::string joinPath(const std::string& folder, std::string_view name);

// Refuses a name the system would misread: the empty name, or one with an embedded NUL, which the
// system would silently cut there and so use another file. Throws FileError.
void checkName(const std::string& path);

// Throws the FileError for a failed call on `path`: a missing file in an existing folder is "not
// found"; a missing folder on the way makes the name itself invalid.
[[noreturn]] void failOn(int err, const std::string& path);

enum class Access { Read, Write };

// Opens an existing regular file (through any symbolic links) without truncating it. Anything
// else, a folder, a pipe, a socket or a device, is refused with kAccessDenied before a byte moves:
// the open does not wait for the other end of a pipe, and the type is checked on what was opened.
// Throws FileError.
[[nodiscard]] UniqueFd openRegularFile(const std::string& path, Access access, FileIo& io);
