// Linked into every program that makes a main window for a test or a benchmark: the recovery
// files go to a fresh folder of the process's own, never into the user's state folder, however
// the program is started.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class PrivateStateFolder {
public:
    PrivateStateFolder() {
        const char* tmp = ::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varolux-state-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
        // Without a folder of its own the process keeps no recovery at all.
        ::setenv("XDG_STATE_HOME", path_.empty() ? "/nonexistent/varolux-test" : path_.c_str(), 1);
    }
    ~PrivateStateFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    PrivateStateFolder(const PrivateStateFolder&) = delete;
    PrivateStateFolder& operator=(const PrivateStateFolder&) = delete;

private:
    std::string path_;
};

const PrivateStateFolder folder;

}  // namespace
