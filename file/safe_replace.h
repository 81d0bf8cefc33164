#pragma once

#include <cstdint>
#include <span>
#include <string>

class FileIo;

// Gives the file named `path` the content `data`, so that a failed save leaves the old file as it
// was. Throws FileError.
//
// - A new name: the content goes to a new file beside it (mode 0666 less the umask), which is
//   synced and renamed into place.
// - A symbolic link: the file at the end of its chain is the one replaced; the link stays.
// - An existing regular file must be writable by this process as the file system judges it
//   (permissions, ACLs, a read-only mount; root keeps its rights); otherwise kAccessDenied, and
//   nothing is written. It is replaced like a new name by a new file that carries its owner,
//   group and permissions. When no new file can be created in its folder, or the new file cannot
//   carry the owner or the group, the file is rewritten in place instead: the space for the whole
//   content is reserved first, so that a full disk fails before an old byte is overwritten, then
//   the content is written, the file cut to its length and synced.
// - Anything else (a folder, a pipe, a socket, a device) is refused with kAccessDenied before it
//   is opened for writing.
void replaceFileContent(const std::string& path, std::span<const std::uint8_t> data, FileIo& io);
