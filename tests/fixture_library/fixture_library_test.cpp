/*
 * Tests reading fixture definition files into fixture types, where each mode becomes one Fixture
 * with channel roles, colour ranges and heads. The InstalledLibrary tests read definitions from
 * the system folder and skip themselves when it is absent. The QxfReader tests feed XML text
 * through an in-memory buffer. The folder test builds a temporary tree to check how broken files,
 * other files, a missing folder and a preset cancel flag are counted.
 */
#include "fixture_library/fixture_library.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <vector>

#include "fixture_library/qxf_reader.h"

namespace {

// When this folder is absent, SetUp makes every InstalledLibrary test skip instead of fail.
const QString kSystemFolder = QStringLiteral("/usr/share/qlcplus/fixtures");
// What Debian 12's qlcplus-data installs.
constexpr int kDebianDefinitions = 1358;

using enum ChannelRole;

// Lists the roles in channel order, so a case can compare a leading run of them with std::equal.
[[nodiscard]] std::vector<ChannelRole> rolesOf(const Fixture& type) {
    std::vector<ChannelRole> roles;
    for (const auto& channel : type.channels) roles.push_back(channel.role);
    return roles;
}

// The text is copied because QBuffer needs a non-const byte array to wrap; this calls the overload
// of readQxf that reads from a device.
[[nodiscard]] QxfContents readText(const QByteArray& text) {
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readQxf(buffer);
}

// Returns the first type with a matching mode name, or nullptr so the caller can ASSERT_NE before
// dereferencing it; the pointer points into contents and is valid only while contents lives.
[[nodiscard]] const Fixture* modeOf(const QxfContents& contents, const std::string& mode) {
    const auto found = std::find_if(contents.types.begin(), contents.types.end(),
                                    [&](const Fixture& type) { return type.mode == mode; });
    return found == contents.types.end() ? nullptr : &*found;
}

class InstalledLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(kSystemFolder).isDir()) GTEST_SKIP() << "qlcplus-data is not installed";
    }
    // Reads one file given by its path relative to the system folder.
    [[nodiscard]] static QxfContents definition(const char* file) {
        return readQxf(kSystemFolder + u'/' + QString::fromUtf8(file));
    }
};

}  // namespace

// The progress callback keeps only the last done count, which must equal the file count, so the
// final report covered every file.
TEST_F(InstalledLibrary, ReadsEveryDefinitionWithoutAnError) {
    const std::atomic_bool cancel = false;
    int lastDone = 0;
    const FixtureLibrary library =
        readFixtureLibrary({kSystemFolder}, cancel, [&](int done, int) { lastDone = done; });
    EXPECT_EQ(library.files, kDebianDefinitions);
    EXPECT_EQ(lastDone, kDebianDefinitions);
    EXPECT_TRUE(library.skipped.isEmpty()) << library.skipped.join(u'\n').toStdString();
    EXPECT_FALSE(library.cancelled);
    // More types than files means at least one definition yields several types, one per mode.
    EXPECT_GT(library.types.size(), std::size_t(kDebianDefinitions));
    for (const Fixture& type : library.types) {
        ASSERT_FALSE(type.channels.empty()) << type.manufacturer << " " << type.model;
        for (const auto& head : type.heads) {
            // Every head offset must index an existing channel of its own mode.
            for (const int offset : head) ASSERT_LT(offset, type.channelCount()) << type.model;
        }
    }
}

TEST_F(InstalledLibrary, TakesTheRolesOfRealDefinitions) {
    struct Case {
        const char* file;
        const char* mode;
        std::vector<ChannelRole> roles;
    };
    // Each case lists only a leading run of the mode's roles; the ASSERT_GE below allows the
    // fixture to have more channels than the case names.
    const std::vector<Case> cases{
        {"Generic/Generic-Generic-RGB.qxf", "BGR", {Blue, Green, Red}},
        {"Generic/Generic-Generic-RGB.qxf", "Dimmer RGB", {Intensity, Red, Green, Blue}},
        {"Generic/Generic-Generic-RGBW.qxf", "WRGB", {White, Red, Green, Blue}},
        {"GLP/GLP-YPOC700CMY.qxf",
         "Mode 1",
         {Pan, Other, Tilt, Other, Colour, Cyan, Magenta, Yellow, Other, Other, Other, Strobe,
          Intensity, Other, Other, Other, Other, Other, Other}},
    };
    for (const Case& c : cases) {
        const QxfContents contents = definition(c.file);
        ASSERT_TRUE(contents.problem.isEmpty()) << c.file;
        const Fixture* type = modeOf(contents, c.mode);
        ASSERT_NE(type, nullptr) << c.file << " " << c.mode;
        const auto roles = rolesOf(*type);
        ASSERT_GE(roles.size(), c.roles.size()) << c.file;
        EXPECT_TRUE(std::equal(c.roles.begin(), c.roles.end(), roles.begin())) << c.file;
    }
}

TEST_F(InstalledLibrary, TakesTheColoursOfAColourMacro) {
    const QxfContents contents = definition("GLP/GLP-YPOCColor.qxf");
    ASSERT_TRUE(contents.problem.isEmpty());
    ASSERT_FALSE(contents.types.empty());
    const Fixture& type = contents.types.front();
    EXPECT_EQ(type.manufacturer, "GLP");
    // Channel 4 of the first mode is the colour macro; each range gives a low value, a high value
    // and the RGB shown for that span.
    const FixtureChannel& colour = type.channels.at(4);
    ASSERT_EQ(colour.role, Colour);
    ASSERT_GE(colour.ranges.size(), std::size_t(2));
    EXPECT_EQ(colour.ranges[0], (ColourRange{0, 3, {255, 255, 255}}));
    EXPECT_EQ(colour.ranges[1], (ColourRange{4, 7, {0x00, 0x55, 0xff}}));
}

TEST_F(InstalledLibrary, GivesALedBarOneLampPerHead) {
    const QxfContents contents = definition("Litecraft/Litecraft-PowerBar-4.qxf");
    ASSERT_TRUE(contents.problem.isEmpty());
    const Fixture* type = modeOf(contents, "16 channel mode");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->model, "PowerBar 4");
    // Four heads of four channels each: head 1 covers offsets 4 to 7, whose first channel is red
    // and whose last is white.
    EXPECT_EQ(type->lampCount(), 4);
    EXPECT_EQ(type->heads[1], (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(rolesOf(*type)[4], Red);
    EXPECT_EQ(rolesOf(*type)[7], White);
}

// In the older form, roles come from Group with its Byte attribute and an optional Colour element.
// In mode order this gives D as Intensity, Dfine (Byte 1) as Other, R as Red because Colour
// overrides Group, W as Colour, and S (Shutter) as Strobe. Only the capability that carries a
// Color becomes a ColourRange; Open gives none.
TEST(QxfReader, ReadsTheOlderGroupAndColourForm) {
    const QxfContents contents = readText(R"(<?xml version="1.0"?>
<FixtureDefinition xmlns="http://www.qlcplus.org/FixtureDefinition">
 <Manufacturer>Old</Manufacturer><Model>Can</Model>
 <Channel Name="R"><Group Byte="0">Intensity</Group><Colour>Red</Colour></Channel>
 <Channel Name="D"><Group Byte="0">Intensity</Group></Channel>
 <Channel Name="Dfine"><Group Byte="1">Intensity</Group></Channel>
 <Channel Name="W"><Group Byte="0">Colour</Group>
  <Capability Min="0" Max="127" Color="#ff0000">Red</Capability>
  <Capability Min="128" Max="255">Open</Capability></Channel>
 <Channel Name="S"><Group Byte="0">Shutter</Group></Channel>
 <Mode Name="All"><Channel Number="0">D</Channel><Channel Number="1">Dfine</Channel>
  <Channel Number="2">R</Channel><Channel Number="3">W</Channel><Channel Number="4">S</Channel>
 </Mode>
</FixtureDefinition>)");
    ASSERT_TRUE(contents.problem.isEmpty()) << contents.problem.toStdString();
    ASSERT_EQ(contents.types.size(), std::size_t(1));
    const Fixture& type = contents.types.front();
    EXPECT_EQ(rolesOf(type), (std::vector{Intensity, Other, Red, Colour, Strobe}));
    EXPECT_EQ(type.channels[3].ranges, (std::vector<ColourRange>{{0, 127, {255, 0, 0}}}));
    // The definition has no Head elements, and lampCount() is expected to be 1.
    EXPECT_EQ(type.lampCount(), 1);
}

// Each input must yield a problem text and no types at all, so no half-read mode is kept: empty
// text, a cut-short document, foreign XML, a mode naming an unknown channel, and binary bytes.
TEST(QxfReader, NamesWhatIsWrongWithABrokenOrForeignFile) {
    const std::vector<QByteArray> broken{
        "",
        "<FixtureDefinition><Channel Name=\"R\">",
        "<html><body>not a fixture</body></html>",
        "<FixtureDefinition><Mode Name=\"M\"><Channel Number=\"0\">Nope</Channel></Mode>"
        "</FixtureDefinition>",
        "\x89PNG\r\n\x1a\n",
    };
    for (const QByteArray& text : broken) {
        const QxfContents contents = readText(text);
        EXPECT_FALSE(contents.problem.isEmpty()) << text.toStdString();
        EXPECT_TRUE(contents.types.empty()) << text.toStdString();
    }
}

// Only .qxf files count, so files is 2. The missing folder adds nothing and is not listed as
// skipped. The broken file gives exactly one skipped line, which names its path.
TEST(FixtureLibraryFolder, SkipsABrokenFileWithOneLineAndReadsTheRest) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const QString& name, const QByteArray& text) {
        QDir().mkpath(QFileInfo(folder.filePath(name)).path());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(QStringLiteral("b/good.qxf"),
          "<FixtureDefinition><Manufacturer>M</Manufacturer><Model>P</Model>"
          "<Channel Name=\"R\" Preset=\"IntensityRed\"/><Mode Name=\"1\">"
          "<Channel Number=\"0\">R</Channel></Mode></FixtureDefinition>");
    write(QStringLiteral("a/broken.qxf"), "<FixtureDefinition><Model>");
    write(QStringLiteral("a/notes.txt"), "not a definition");

    const std::atomic_bool cancel = false;
    const FixtureLibrary library =
        readFixtureLibrary({folder.path(), folder.filePath(QStringLiteral("missing"))}, cancel);
    EXPECT_EQ(library.files, 2);
    ASSERT_EQ(library.types.size(), std::size_t(1));
    EXPECT_EQ(library.types.front().model, "P");
    ASSERT_EQ(library.skipped.size(), 1);
    EXPECT_TRUE(library.skipped.front().contains(folder.filePath(QStringLiteral("a/broken.qxf"))))
        << library.skipped.front().toStdString();

    // A cancel flag that is already set stops the read before any file, and the result reports the
    // cancellation.
    const std::atomic_bool cancelled = true;
    const FixtureLibrary stopped = readFixtureLibrary({folder.path()}, cancelled);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.files, 0);
}
