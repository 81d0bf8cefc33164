/*
 * Converts a show setup (fixture patch and music path) to and from the JSON show file that sits
 * beside an animation file, and reads and writes that file on disk. Encoding builds each fixture
 * through fixtureJson and channelJson, writes the music path relative to the animation's folder
 * when it lies below it, and adds back top-level keys kept from an earlier load. Decoding checks
 * the version key, then rebuilds the patch one fixture at a time, dropping any fixture that fails
 * to read or conflicts and recording one German sentence per problem instead of throwing.
 * loadShowFile and saveShowFile both derive the file name with showFilePath and the folder with
 * folderOf, so music paths are written and resolved against the same folder.
 */
#include "file/show_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <utility>

#include "file/file_error.h"
#include "file/file_io.h"
#include "file/file_path.h"
#include "file/safe_replace.h"
#include "file/unique_fd.h"
#include "fixtures/patch_rules.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Matched without regard to ASCII case by endsWithDmx; only this ending is stripped before
// kShowEnding is appended.
constexpr std::string_view kAnimationEnding = ".dmx";
constexpr std::string_view kShowEnding = ".varolux.json";
constexpr int kIndent = 2;
// Upper bound for the ends of colour ranges read from a file, since a channel value is one byte.
constexpr int kMaxChannelValue = 255;
// Far more than 504 channels of fixtures take; a bigger file is no show file of ours.
constexpr off_t kMaxShowBytes = off_t(64) << 20;

// The three top-level keys this code reads and writes; decodeShowFile keeps every other top-level
// key in otherKeys.
constexpr const char* kVersionKey = "varolux";
constexpr const char* kFixturesKey = "fixtures";
constexpr const char* kMusicKey = "music";

struct RoleName {
    ChannelRole role;
    const char* name;
};

// Used in both directions: channelJson looks a role up to get its name, roleNamed looks a name up
// to get its role. Names match exactly, so "Red" is no role.
constexpr std::array<RoleName, 15> kRoleNames{{
    {ChannelRole::Intensity, "intensity"},
    {ChannelRole::Red, "red"},
    {ChannelRole::Green, "green"},
    {ChannelRole::Blue, "blue"},
    {ChannelRole::White, "white"},
    {ChannelRole::Amber, "amber"},
    {ChannelRole::Uv, "uv"},
    {ChannelRole::Cyan, "cyan"},
    {ChannelRole::Magenta, "magenta"},
    {ChannelRole::Yellow, "yellow"},
    {ChannelRole::Pan, "pan"},
    {ChannelRole::Tilt, "tilt"},
    {ChannelRole::Strobe, "strobe"},
    {ChannelRole::Colour, "colour"},
    {ChannelRole::Other, "other"},
}};

// Why a fixture cannot be read.
class FixtureProblem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Wraps the text in German low and high quotation marks for the German problem messages.
[[nodiscard]] std::string inQuotes(std::string_view text) { return "„" + std::string(text) + "“"; }

// Requires baseOf(path) to be longer than the ending. The tail is then compared with each
// upper-case ASCII letter lowered, so ".DMX" matches as well as ".dmx"; the ending constant itself
// must stay lower case.
[[nodiscard]] bool endsWithDmx(const std::string& path) {
    if (baseOf(path).size() <= kAnimationEnding.size()) return false;
    const std::string_view ending =
        std::string_view(path).substr(path.size() - kAnimationEnding.size());
    return std::equal(ending.begin(), ending.end(), kAnimationEnding.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    });
}

// Always writes lower-case #rrggbb, each byte as two hex digits with the high nibble first, so
// {255, 128, 0} becomes "#ff8000".
[[nodiscard]] std::string colourText(const LampColour& colour) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "#";
    for (const std::uint8_t c : {colour.red, colour.green, colour.blue}) {
        text += kDigits[c >> 4];
        text += kDigits[c & 0xF];
    }
    return text;
}

// Accepts both letter cases; -1 marks a character that is not a hex digit.
[[nodiscard]] int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts exactly seven characters, '#' then six hex digits in either case. Part i comes from the
// digits at 1+2i and 2+2i, so "#0A10fF" gives 10, 16, 255.
[[nodiscard]] LampColour parseColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#')
        throw FixtureProblem("die Farbe " + inQuotes(text) + " ist nicht #rrggbb");
    std::array<std::uint8_t, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const int high = hexDigit(text[1 + 2 * i]);
        const int low = hexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0)
            throw FixtureProblem("die Farbe " + inQuotes(text) + " ist nicht #rrggbb");
        parts[i] = std::uint8_t(high * 16 + low);
    }
    return {parts[0], parts[1], parts[2]};
}

// A plain channel is written as its role name alone; only a colour channel becomes an object with
// its role and a list of [from, to, "#rrggbb"] ranges. These are the two shapes channelFrom reads
// back.
[[nodiscard]] Json channelJson(const FixtureChannel& channel) {
    const auto name = std::find_if(kRoleNames.begin(), kRoleNames.end(),
                                   [&](const RoleName& r) { return r.role == channel.role; });
    if (channel.role != ChannelRole::Colour) return name->name;
    Json ranges = Json::array();
    for (const ColourRange& range : channel.ranges)
        ranges.push_back(Json::array({range.from, range.to, colourText(range.colour)}));
    return Json{{"role", name->name}, {"ranges", ranges}};
}

// heads and stage are written only when present, so a fixture without them loads back with them
// absent. Keys keep this order because Json is ordered_json.
[[nodiscard]] Json fixtureJson(const Fixture& fixture) {
    Json channels = Json::array();
    for (const FixtureChannel& channel : fixture.channels) channels.push_back(channelJson(channel));
    Json json{
        {"name", fixture.name},   {"start", fixture.start}, {"manufacturer", fixture.manufacturer},
        {"model", fixture.model}, {"mode", fixture.mode},   {"channels", channels}};
    if (!fixture.heads.empty()) json["heads"] = fixture.heads;
    if (fixture.stage) json["stage"] = Json::array({fixture.stage->x, fixture.stage->y});
    return json;
}

// The music path as it is written: relative to the folder when it lies below it.
[[nodiscard]] std::string musicText(const std::string& music, const std::string& folder) {
    // Empty music, or no folder, is written unchanged, as is a relative path.
    if (folder.empty() || music.empty()) return music;
    const fs::path path(music);
    if (!path.is_absolute()) return music;
    // Purely lexical: nothing is read from disk and no links are followed. With folder "/shows/a",
    // "/shows/a/../a/song.mp3" is written "song.mp3", while "/music/song.mp3" gives
    // "../../music/song.mp3", starts with "..", and stays absolute.
    const fs::path relative = path.lexically_normal().lexically_relative(fs::path(folder));
    if (relative.empty() || *relative.begin() == "..") return music;
    return relative.generic_string();
}

// Undoes musicText: a relative path is joined onto the folder and normalised, so "song.mp3" with
// "/shows/a" gives "/shows/a/song.mp3". With an empty folder a relative path stays relative.
[[nodiscard]] std::string musicPath(const std::string& text, const std::string& folder) {
    const fs::path path(text);
    if (text.empty() || path.is_absolute() || folder.empty()) return text;
    return (fs::path(folder) / path).lexically_normal().string();
}

// Rejects floating-point and non-numeric values, and anything beyond plus or minus 2^30
// (1073741824), so the cast to int cannot overflow; `what` names the value in the message.
[[nodiscard]] int integerAt(const Json& value, const char* what) {
    if (!value.is_number_integer())
        throw FixtureProblem(std::string(what) + " ist keine ganze Zahl");
    const auto n = value.get<std::int64_t>();
    if (n < -(std::int64_t(1) << 30) || n > (std::int64_t(1) << 30))
        throw FixtureProblem(std::string(what) + " ist zu groß");
    return int(n);
}

// A missing optional key gives an empty string, but a present key of any non-string type is an
// error even when optional.
[[nodiscard]] std::string textAt(const Json& fixture, const char* key, bool required) {
    const auto found = fixture.find(key);
    if (found == fixture.end()) {
        if (required) throw FixtureProblem(inQuotes(key) + " fehlt");
        return {};
    }
    if (!found->is_string()) throw FixtureProblem(inQuotes(key) + " ist kein Text");
    return found->get<std::string>();
}

[[nodiscard]] ChannelRole roleNamed(const std::string& name) {
    const auto found = std::find_if(kRoleNames.begin(), kRoleNames.end(),
                                    [&](const RoleName& r) { return name == r.name; });
    if (found == kRoleNames.end())
        throw FixtureProblem("die Rolle " + inQuotes(name) + " ist unbekannt");
    return found->role;
}

// Both ends must satisfy 0 <= from <= to <= 255, so [10, 5, "#ffffff"] and [0, 256, "#ffffff"]
// both drop the fixture.
[[nodiscard]] ColourRange rangeFrom(const Json& json) {
    if (!json.is_array() || json.size() != 3 || !json[2].is_string())
        throw FixtureProblem("ein Farbbereich ist nicht [von, bis, \"#rrggbb\"]");
    ColourRange range{integerAt(json[0], "ein Farbbereich"), integerAt(json[1], "ein Farbbereich"),
                      parseColour(json[2].get<std::string>())};
    if (range.from < 0 || range.to > kMaxChannelValue || range.from > range.to)
        throw FixtureProblem("ein Farbbereich liegt nicht in 0 bis 255");
    return range;
}

// Accepts the two shapes channelJson writes. A bare role string may not be "colour", since a
// colour channel needs ranges; an object carrying "ranges" must be a colour channel. An object
// colour channel without "ranges" is accepted with no ranges.
[[nodiscard]] FixtureChannel channelFrom(const Json& json) {
    if (json.is_string()) {
        const ChannelRole role = roleNamed(json.get<std::string>());
        if (role == ChannelRole::Colour)
            throw FixtureProblem("ein Farbkanal braucht seine Bereiche (\"ranges\")");
        return {role, {}};
    }
    if (!json.is_object()) throw FixtureProblem("ein Kanal ist weder Rolle noch Objekt");
    FixtureChannel channel{roleNamed(textAt(json, "role", true)), {}};
    if (const auto ranges = json.find("ranges"); ranges != json.end()) {
        if (!ranges->is_array()) throw FixtureProblem(inQuotes("ranges") + " ist keine Liste");
        if (channel.role != ChannelRole::Colour)
            throw FixtureProblem("nur ein Farbkanal hat Farbbereiche");
        for (const Json& range : *ranges) channel.ranges.push_back(rangeFrom(range));
    }
    return channel;
}

// Each offset must lie in 0 to channels-1; with 6 channels, an offset of 6 drops the whole
// fixture. An empty head is kept as an empty list.
[[nodiscard]] std::vector<std::vector<int>> headsFrom(const Json& json, int channels) {
    if (!json.is_array()) throw FixtureProblem(inQuotes("heads") + " ist keine Liste");
    std::vector<std::vector<int>> heads;
    for (const Json& head : json) {
        if (!head.is_array()) throw FixtureProblem("ein Kopf ist keine Liste von Kanälen");
        std::vector<int>& offsets = heads.emplace_back();
        for (const Json& offset : head) {
            const int n = integerAt(offset, "ein Kanal eines Kopfs");
            if (n < 0 || n >= channels)
                throw FixtureProblem("ein Kopf nennt einen Kanal, den das Gerät nicht hat");
            offsets.push_back(n);
        }
    }
    return heads;
}

// Coordinates are clamped into 0 to 1 instead of rejected, so [1.5, -2] becomes (1, 0).
[[nodiscard]] StagePlace stageFrom(const Json& json) {
    if (!json.is_array() || json.size() != 2 || !json[0].is_number() || !json[1].is_number())
        throw FixtureProblem(inQuotes("stage") + " ist nicht [x, y]");
    return {std::clamp(json[0].get<double>(), 0.0, 1.0),
            std::clamp(json[1].get<double>(), 0.0, 1.0)};
}

// Only name, start and channels are required; manufacturer, model and mode default to empty.
// Channels must be read before heads, because headsFrom checks offsets against channelCount().
[[nodiscard]] Fixture fixtureFrom(const Json& json) {
    if (!json.is_object()) throw FixtureProblem("der Eintrag ist kein Objekt");
    Fixture fixture;
    fixture.name = textAt(json, "name", true);
    const auto start = json.find("start");
    if (start == json.end()) throw FixtureProblem(inQuotes("start") + " fehlt");
    fixture.start = integerAt(*start, inQuotes("start").c_str());
    fixture.manufacturer = textAt(json, "manufacturer", false);
    fixture.model = textAt(json, "model", false);
    fixture.mode = textAt(json, "mode", false);
    const auto channels = json.find("channels");
    if (channels == json.end() || !channels->is_array())
        throw FixtureProblem(inQuotes("channels") + " fehlt oder ist keine Liste");
    for (const Json& channel : *channels) fixture.channels.push_back(channelFrom(channel));
    if (const auto heads = json.find("heads"); heads != json.end())
        fixture.heads = headsFrom(*heads, fixture.channelCount());
    if (const auto stage = json.find("stage"); stage != json.end())
        fixture.stage = stageFrom(*stage);
    return fixture;
}

// The name a fixture goes by in a problem: its own, or its place in the list.
[[nodiscard]] std::string fixtureCalled(const Json& json, std::size_t index) {
    if (json.is_object()) {
        const auto name = json.find("name");
        if (name != json.end() && name->is_string()) return inQuotes(name->get<std::string>());
    }
    // Counts from 1, so the entry at index 0 is called "Gerät 1".
    return "Gerät " + std::to_string(index + 1);
}

// Entries are checked in file order against the patch built from those kept so far, so of two
// conflicting fixtures the later one is dropped. The patch is rebuilt from the whole kept list
// after each success because patchConflict checks against a Patch. Only FixtureProblem is caught;
// it drops that one entry and adds its message.
[[nodiscard]] Patch patchFrom(const Json& list, std::vector<std::string>& problems) {
    std::vector<Fixture> kept;
    Patch patch;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        try {
            Fixture fixture = fixtureFrom(entry);
            if (auto conflict = patchConflict(patch, fixture)) throw FixtureProblem(*conflict);
            kept.push_back(std::move(fixture));
            patch = Patch(kept);
        } catch (const FixtureProblem& problem) {
            std::string why = problem.what();
            // Strips a trailing full stop before one is added, so a reason that already ends in
            // '.' does not get two.
            if (!why.empty() && why.back() == '.') why.pop_back();
            problems.push_back(fixtureCalled(entry, i) + " wurde weggelassen: " + why + ".");
        }
    }
    return patch;
}

// The size comes from fstat on the open descriptor, and a file over kMaxShowBytes throws
// length_error, which loadShowFile turns into a problem. Reads repeat until the buffer is full,
// retrying on EINTR; an early end of file shortens the result.
[[nodiscard]] std::vector<std::uint8_t> readShowBytes(const std::string& path) {
    FileIo io;
    UniqueFd fd = openRegularFile(path, Access::Read, io);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw FileError::fromErrno(errno);
    if (st.st_size > kMaxShowBytes) throw std::length_error("zu groß");
    std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
    std::size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t n = io.read(fd.get(), bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError::fromErrno(errno);
        if (n == 0) break;
        have += std::size_t(n);
    }
    bytes.resize(have);
    return bytes;
}

// If fs::absolute fails the folder is empty, which makes music paths be written and read
// unchanged.
[[nodiscard]] std::string folderOf(const std::string& animationPath) {
    std::error_code failed;
    const fs::path folder = fs::absolute(fs::path(parentOf(animationPath)), failed);
    return failed ? std::string() : folder.lexically_normal().string();
}

}  // namespace

std::string showFilePath(const std::string& animationPath) {
    std::string path = animationPath;
    // Because the match ignores case, "show.DMX" also becomes "show.varolux.json".
    if (endsWithDmx(path)) path.resize(path.size() - kAnimationEnding.size());
    return path + std::string(kShowEnding);
}

std::string encodeShowFile(const ShowSetup& setup, const std::string& folder,
                           std::string_view otherKeys) {
    // The version and fixtures keys come first, then music, then any kept keys, in that order in
    // the output.
    Json json{{kVersionKey, kShowFileVersion}, {kFixturesKey, Json::array()}};
    for (const Fixture& fixture : setup.patch.fixtures())
        json[kFixturesKey].push_back(fixtureJson(fixture));
    if (!setup.music.empty()) json[kMusicKey] = musicText(setup.music, folder);
    // Kept keys are parsed without exceptions; text that is not a JSON object is ignored, and a
    // key already written here wins over a kept one of the same name.
    if (!otherKeys.empty()) {
        const Json others = Json::parse(otherKeys, nullptr, false);
        if (others.is_object()) {
            for (const auto& [key, value] : others.items())
                if (!json.contains(key)) json[key] = value;
        }
    }
    // The replace handler puts U+FFFD in place of invalid UTF-8 in names or paths instead of
    // throwing; non-ASCII text is written as is, and the text ends with a newline.
    return json.dump(kIndent, ' ', false, Json::error_handler_t::replace) + "\n";
}

ShowFileContent decodeShowFile(std::string_view text, const std::string& folder) {
    ShowFileContent content;
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& error) {
        content.problems.push_back("Die Datei ist kein gültiges JSON (Fehler bei Byte " +
                                   std::to_string(error.byte) + ").");
        return content;
    } catch (const Json::exception&) {
        // A number too large for any type (1e9999) is sound JSON the reader cannot hold.
        content.problems.push_back("Die Datei ist kein gültiges JSON (eine Zahl ist zu groß).");
        return content;
    }
    // The version must be an integer; only a version above kShowFileVersion rejects the file, so
    // any equal or lower one is read.
    const auto version = json.is_object() ? json.find(kVersionKey) : json.end();
    if (!json.is_object() || version == json.end() || !version->is_number_integer()) {
        content.problems.push_back("Die Datei ist keine Show-Datei von Varolux.");
        return content;
    }
    if (version->get<std::int64_t>() > kShowFileVersion) {
        content.problems.push_back("Die Datei stammt aus einer neueren Version von Varolux.");
        return content;
    }
    // A missing fixtures key leaves an empty patch with no problem; a non-list value is one
    // problem and the music is still read.
    if (const auto fixtures = json.find(kFixturesKey); fixtures != json.end()) {
        if (fixtures->is_array()) {
            content.setup.patch = patchFrom(*fixtures, content.problems);
        } else {
            content.problems.push_back(inQuotes(kFixturesKey) + " ist keine Liste.");
        }
    }
    if (const auto music = json.find(kMusicKey); music != json.end()) {
        if (music->is_string()) {
            content.setup.music = musicPath(music->get<std::string>(), folder);
        } else {
            content.problems.push_back(inQuotes(kMusicKey) + " ist kein Text.");
        }
    }
    // Every top-level key except the three known ones is kept as compact JSON for a later save. A
    // known key is never kept, even when its value was rejected, so a bad "fixtures" value is not
    // written back.
    Json others = Json::object();
    for (const auto& [key, value] : json.items()) {
        if (key != kVersionKey && key != kFixturesKey && key != kMusicKey) others[key] = value;
    }
    if (!others.empty())
        content.otherKeys = others.dump(-1, ' ', false, Json::error_handler_t::replace);
    return content;
}

void saveShowFile(const ShowSetup& setup, const std::string& animationPath,
                  std::string_view otherKeys) {
    const std::string path = showFilePath(animationPath);
    // checkName runs on the show-file path before the text is built or anything is written.
    checkName(path);
    const std::string text = encodeShowFile(setup, folderOf(animationPath), otherKeys);
    FileIo io;
    replaceFileContent(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), io);
}

std::optional<ShowFileContent> loadShowFile(const std::string& animationPath) {
    const std::string path = showFilePath(animationPath);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readShowBytes(path);
    } catch (const FileError& error) {
        // Only a not-found error with no system error code means there is no show file; every
        // other read failure gives a content with an empty setup and one problem.
        if ((error.code() == FileError::kFileNotFound ||
             error.code() == FileError::kPathNotFound) &&
            error.systemError() == 0)
            return std::nullopt;
        ShowFileContent content;
        content.problems.push_back("Die Datei konnte nicht gelesen werden (" +
                                   FileError::textFor(error.code()) + ").");
        return content;
    } catch (const std::length_error&) {
        ShowFileContent content;
        content.problems.push_back("Die Datei ist zu groß für eine Show-Datei.");
        return content;
    }
    return decodeShowFile(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        folderOf(animationPath));
}
