// Reads arbitrary text as a show file: reading never throws, what it keeps obeys the patch rules,
// and writing what it kept and reading that again gives the same setup without a problem.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "file/show_file.h"
#include "fixtures/patch_rules.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "show_file_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ShowFileContent content;
    try {
        content = decodeShowFile(text, "/show");
    } catch (...) {
        fail("reading threw");
    }
    if (patchProblem(content.setup.patch)) fail("a kept patch breaks the patch rules");
    const std::string written = encodeShowFile(content.setup, "/show", content.otherKeys);
    const ShowFileContent again = decodeShowFile(written, "/show");
    if (!again.problems.empty()) fail("what was written has a problem");
    if (!(again.setup == content.setup)) fail("what was written reads back otherwise");
    return 0;
}
