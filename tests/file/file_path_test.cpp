/*
 * Checks the path helpers and how loads and saves behave for names directly under the filesystem
 * root. parentOf and baseOf split a name at its last slash. A load of a missing name must tell a
 * missing file from a missing folder. A save through a FileIo that maps every path into a
 * temporary folder shows which folder gets synced.
 */
#include "file/file_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file/animation_file.h"
#include "file/file_error.h"
#include "file/file_io.h"
#include "file_test_support.h"
#include "table/step_counts.h"
#include "table/step_table.h"

namespace {

TEST(FilePath, ParentAndBaseOfAName) {
    const struct {
        const char* path;
        const char* parent;
        const char* base;
    } cases[] = {
        {"/name.dmx", "/", "name.dmx"},
        {"name.dmx", ".", "name.dmx"},
        {"/a/name.dmx", "/a", "name.dmx"},
        {"a/b/name.dmx", "a/b", "name.dmx"},
        {"a/", "a", ""},
    };
    for (const auto& c : cases) {
        // A bare name has "." as parent, a name under the root has "/", and a trailing slash
        // leaves an empty base.
        EXPECT_EQ(parentOf(c.path), c.parent) << c.path;
        EXPECT_EQ(baseOf(c.path), c.base) << c.path;
    }
}

TEST(FilePath, MissingNamesDirectlyUnderTheRoot) {
    const struct {
        const char* path;
        int code;
    } cases[] = {
        {"/name-that-does-not-exist.dmx", FileError::kFileNotFound},
        {"/folder-that-does-not-exist/name.dmx", FileError::kPathNotFound},
    };
    for (const auto& c : cases) {
        StepTable table;
        TableCounts counts(table);
        try {
            loadAnimation(table, counts, c.path);
            ADD_FAILURE() << c.path << " loaded";
        } catch (const FileError& error) {
            EXPECT_EQ(error.code(), c.code) << c.path;
        }
    }
}

// Serves every name as if a temporary folder were the root, and notes the folders synced.
class SubtreeIo final : public FileIo {
public:
    // Only open and rename are overridden; every other call goes to FileIo unchanged, with
    // whatever descriptor the mapped open returned.
    explicit SubtreeIo(std::string root) : root_(std::move(root)) {}
    int open(const char* path, int flags, mode_t mode) override {
        // The path is noted before the root is prefixed, so synced holds the names the save asked
        // for.
        if ((flags & O_DIRECTORY) != 0) synced.emplace_back(path);
        return FileIo::open((root_ + path).c_str(), flags, mode);
    }
    int rename(const char* from, const char* to) override {
        // Both names are mapped, so any rename the save makes stays inside the temporary folder.
        return FileIo::rename((root_ + from).c_str(), (root_ + to).c_str());
    }
    std::vector<std::string> synced;

private:
    std::string root_;
};

TEST(FilePath, ASaveDirectlyUnderTheRootSyncsTheRoot) {
    TempFolder folder;
    SubtreeIo io(folder.path().string());
    StepTable table;
    table.refresh();
    saveAnimation(table, "/varolux-probe-that-does-not-exist.dmx", io);
    // The parent of "/name" is "/", and that is the one folder opened as a directory.
    EXPECT_EQ(io.synced, std::vector<std::string>{"/"});
    // Only the saved name is left in the folder, so nothing the save made on the way stays behind.
    EXPECT_EQ(folder.names(), (std::set<std::string>{"varolux-probe-that-does-not-exist.dmx"}));
}

}  // namespace
