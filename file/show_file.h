#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/show_setup.h"

inline constexpr int kShowFileVersion = 1;

// What a show file gave.
struct ShowFileContent {
    ShowSetup setup;
    // What was left out and why, one German sentence each: the whole file, or a fixture.
    std::vector<std::string> problems;
    // The top-level keys this program does not know, as a JSON object, so that a save keeps them.
    std::string otherKeys;
};

// The show file that goes with an animation file: "NAME.varolux.json" beside "NAME.dmx"; a name
// without the ".dmx" ending keeps its whole name in front.
[[nodiscard]] std::string showFilePath(const std::string& animationPath);

// The UTF-8 JSON text of the setup (the format is in docs/show-file.md). A music file below
// `folder` is written relative to it, any other with its full path; with an empty folder every
// path is written in full. `otherKeys` (a JSON object, or empty) are written beside the own keys.
[[nodiscard]] std::string encodeShowFile(const ShowSetup& setup, const std::string& folder,
                                         std::string_view otherKeys = {});
// The setup a show file's text holds, never throwing for what it finds: a text that is no show
// file gives no patch and no music; a fixture that cannot be read, shares a channel with one
// before it or passes the last channel is left out; each with its problem. A relative music path
// is taken from `folder`.
[[nodiscard]] ShowFileContent decodeShowFile(std::string_view text, const std::string& folder);

// Writes the show file of the animation at `animationPath` through the same safe replace as the
// animation, so that a failed write leaves the old one. Throws FileError.
void saveShowFile(const ShowSetup& setup, const std::string& animationPath,
                  std::string_view otherKeys = {});
// Reads the show file of the animation at `animationPath`; nothing when there is none. A file
// that cannot be read gives its problem.
[[nodiscard]] std::optional<ShowFileContent> loadShowFile(const std::string& animationPath);
