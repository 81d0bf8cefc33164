/*
 * Checks the show file that sits beside an animation and holds its patch and music.
 * `encodeShowFile` turns a `ShowSetup` into indented JSON, writing music relative to the given
 * folder, and `decodeShowFile` reads such text back, returning what it could keep together with
 * one problem text per thing it left out. `saveShowFile` and `loadShowFile` do the same through
 * the file named by `showFilePath`. The round-trip tests compare the decoded setup with the
 * original as a whole, so every field a fixture has must survive encoding and decoding.
 */
#include "file/show_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file/animation_file.h"
#include "file_test_support.h"
#include "table/step_counts.h"
#include "table/step_table.h"

namespace {

// Each role becomes one channel with no colour ranges, in the order given, so a role's position in
// the list is its channel index within the fixture.
Fixture fixture(std::string name, int start, std::vector<ChannelRole> roles) {
    Fixture f;
    f.name = std::move(name);
    f.start = start;
    for (const ChannelRole role : roles) f.channels.push_back({role, {}});
    return f;
}

// Every role, a colour wheel with its ranges, heads, a stage place and names beyond ASCII.
ShowSetup everyKindOfFixture(const std::string& music) {
    using R = ChannelRole;
    // Heads index the fixture's channels from 0: channel 0 is intensity, and the two heads take
    // channels 1 to 3 and 4 to 6.
    Fixture bar = fixture("LED-Bar „links“", 10,
                          {R::Intensity, R::Red, R::Green, R::Blue, R::Red, R::Green, R::Blue});
    bar.manufacturer = "Eurolite";
    bar.model = "LED BAR-6";
    bar.mode = "7 Kanäle";
    bar.heads = {{1, 2, 3}, {4, 5, 6}};
    bar.stage = StagePlace{0.25, 0.5};
    Fixture mover = fixture("Spot", 30,
                            {R::Pan, R::Tilt, R::Strobe, R::White, R::Amber, R::Uv, R::Cyan,
                             R::Magenta, R::Yellow, R::Other});
    // Each range maps a span of DMX values on this channel to one colour.
    FixtureChannel wheel{R::Colour, {{0, 15, {255, 255, 255}}, {16, 31, {0x12, 0xab, 0xEF}}}};
    mover.channels.push_back(wheel);
    ShowSetup setup;
    // The start addresses keep the channels apart: Par 1 takes 1 to 3, the bar 10 to 16, and the
    // mover, with ten roles plus the wheel, 30 to 40. Decoding drops fixtures that overlap, so
    // moving these starts could make the round trip fail.
    setup.patch = Patch({fixture("Par 1", 1, {R::Red, R::Green, R::Blue}), bar, mover});
    setup.music = music;
    return setup;
}

// A `.dmx` ending is replaced whatever its case; any other ending, or a bare `.dmx` name with
// nothing before the dot, is kept and the suffix appended.
TEST(ShowFile, NamesTheFileBesideTheAnimation) {
    EXPECT_EQ(showFilePath("/a/Show.dmx"), "/a/Show.varolux.json");
    EXPECT_EQ(showFilePath("/a/Show.DMX"), "/a/Show.varolux.json");
    EXPECT_EQ(showFilePath("Show"), "Show.varolux.json");
    EXPECT_EQ(showFilePath("/a/Show.txt"), "/a/Show.txt.varolux.json");
    EXPECT_EQ(showFilePath("/a/.dmx"), "/a/.dmx.varolux.json");
}

// The text must match byte for byte: keys in this order, two-space indentation, one array element
// per line and a final newline. An empty setup writes an empty fixtures list and no music key.
TEST(ShowFile, WritesTheDocumentedForm) {
    ShowSetup setup;
    Fixture par = fixture("Par 1", 1, {ChannelRole::Red, ChannelRole::Green, ChannelRole::Blue});
    par.manufacturer = "Generic";
    par.model = "Generic RGB";
    par.mode = "RGB";
    par.heads = {{0, 1, 2}};
    par.stage = StagePlace{0.25, 0.5};
    setup.patch = Patch({par});
    EXPECT_EQ(encodeShowFile(setup, "/show"),
              R"({
  "varolux": 1,
  "fixtures": [
    {
      "name": "Par 1",
      "start": 1,
      "manufacturer": "Generic",
      "model": "Generic RGB",
      "mode": "RGB",
      "channels": [
        "red",
        "green",
        "blue"
      ],
      "heads": [
        [
          0,
          1,
          2
        ]
      ],
      "stage": [
        0.25,
        0.5
      ]
    }
  ]
}
)");
    EXPECT_EQ(encodeShowFile({}, "/show"), "{\n  \"varolux\": 1,\n  \"fixtures\": []\n}\n");
}

TEST(ShowFile, ReadsBackEveryFixtureAndTheMusic) {
    struct Case {
        const char* music;
        const char* written;
    };
    // Music inside the folder `/show` is written relative to it. `/showtime` only shares the
    // prefix, so it stays absolute. An empty music path leaves the key out entirely.
    const Case cases[] = {
        {"/show/songs/Lied 1.ogg", "songs/Lied 1.ogg"},
        {"/show/Lied.ogg", "Lied.ogg"},
        {"/elsewhere/Lied.ogg", "/elsewhere/Lied.ogg"},
        {"/showtime/Lied.ogg", "/showtime/Lied.ogg"},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        const ShowSetup setup = everyKindOfFixture(c.music);
        const std::string text = encodeShowFile(setup, "/show");
        if (c.written) {
            EXPECT_NE(text.find("\"music\": \"" + std::string(c.written) + "\""), std::string::npos)
                << text;
        } else {
            EXPECT_EQ(text.find("music"), std::string::npos);
        }
        // Equality with the original also proves that relative music is resolved against the same
        // folder on reading.
        const ShowFileContent back = decodeShowFile(text, "/show");
        EXPECT_TRUE(back.problems.empty());
        EXPECT_EQ(back.setup, setup);
    }
}

TEST(ShowFile, LeavesOutWhatItCannotReadAndSaysWhy) {
    struct Case {
        const char* text;
        int fixturesKept;
        const char* problem;
    };
    // Every bad input must yield exactly one problem, matched by substring against the German
    // text. In the overlap case Par 1 takes 1 to 3, so Par 2 at 3 is dropped, while Par 3 at 4
    // still fits and is kept, which gives two fixtures.
    const Case cases[] = {
        {R"({"varolux": 1, "fixtures": [)", 0, "kein gültiges JSON"},
        {"", 0, "kein gültiges JSON"},
        {R"({"varolux": 1, "fixtures": [], "mehr": [55e5555555]})", 0, "eine Zahl ist zu groß"},
        {R"([1, 2])", 0, "keine Show-Datei"},
        {R"({"fixtures": []})", 0, "keine Show-Datei"},
        {R"({"varolux": 2, "fixtures": []})", 0, "neueren Version"},
        {R"({"varolux": 1, "fixtures": {}})", 0, "„fixtures“ ist keine Liste."},
        {R"({"varolux": 1, "fixtures": [], "music": 3})", 0, "„music“ ist kein Text."},
        {R"({"varolux": 1, "fixtures": [
             {"name": "Par 1", "start": 1, "channels": ["red", "green", "blue"]},
             {"name": "Par 2", "start": 3, "channels": ["red", "green", "blue"]},
             {"name": "Par 3", "start": 4, "channels": ["red", "green", "blue"]}]})",
         2, "„Par 2“ wurde weggelassen: Der Kanal 3 ist schon von „Par 1“ belegt."},
        {R"({"varolux": 1, "fixtures": [
             {"name": "Par 9", "start": 503, "channels": ["red", "green", "blue"]}]})",
         0, "„Par 9“ wurde weggelassen: „Par 9“ passt nicht"},
        {R"({"varolux": 1, "fixtures": [{"name": "Par", "start": 1, "channels": ["rot"]}]})", 0,
         "„Par“ wurde weggelassen: die Rolle „rot“ ist unbekannt."},
        {R"({"varolux": 1, "fixtures": [{"start": 1, "channels": ["red"]}]})", 0,
         "Gerät 1 wurde weggelassen: „name“ fehlt."},
        {R"({"varolux": 1, "fixtures": [{"name": "A", "start": "1", "channels": ["red"]}]})", 0,
         "„A“ wurde weggelassen: „start“ ist keine ganze Zahl."},
        {R"({"varolux": 1, "fixtures": [{"name": "A", "start": 1, "channels": ["red"],
             "heads": [[1]]}]})",
         0, "einen Kanal, den das Gerät nicht hat"},
        {R"({"varolux": 1, "fixtures": [{"name": "A", "start": 1,
             "channels": [{"role": "colour", "ranges": [[0, 300, "#ffffff"]]}]}]})",
         0, "Farbbereich liegt nicht in 0 bis 255"},
        {R"({"varolux": 1, "fixtures": [{"name": "A", "start": 1,
             "channels": [{"role": "colour", "ranges": [[0, 10, "white"]]}]}]})",
         0, "die Farbe „white“ ist nicht #rrggbb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ShowFileContent content = decodeShowFile(c.text, "/show");
        ASSERT_EQ(content.problems.size(), 1u);
        EXPECT_NE(content.problems[0].find(c.problem), std::string::npos) << content.problems[0];
        EXPECT_EQ(content.setup.patch.size(), c.fixturesKept);
    }
}

// Keys the reader does not know come back in `otherKeys`, and passing them to `encodeShowFile`
// writes them again. Missing optional keys read as empty, and only the version key is needed for
// an empty setup.
TEST(ShowFile, KeepsKeysItDoesNotKnowAndTakesMissingOnesAsNone) {
    const char* text = R"({"varolux": 1, "timeline": {"zoom": 2}, "fixtures": [
        {"name": "Dimmer", "start": 7, "channels": ["intensity"]}]})";
    const ShowFileContent content = decodeShowFile(text, "/show");
    EXPECT_TRUE(content.problems.empty());
    ASSERT_EQ(content.setup.patch.size(), 1);
    const Fixture& dimmer = content.setup.patch.fixtures()[0];
    EXPECT_EQ(dimmer.manufacturer, "");
    EXPECT_TRUE(dimmer.heads.empty());
    EXPECT_FALSE(dimmer.stage.has_value());
    EXPECT_EQ(content.setup.music, "");
    const std::string again = encodeShowFile(content.setup, "/show", content.otherKeys);
    EXPECT_NE(again.find("\"timeline\": {\n    \"zoom\": 2\n  }"), std::string::npos) << again;
    // Music would be resolved against `/`, but there is none, so the result equals a default
    // setup.
    EXPECT_TRUE(decodeShowFile(R"({"varolux": 1})", "/").setup == ShowSetup{});
}

// Before any save there is no show file, so `loadShowFile` gives no value rather than an empty
// setup. Saving creates only the JSON file, not the animation, and music in the same folder is
// written as a bare name.
TEST(ShowFile, IsWrittenBesideTheAnimationAndReadBack) {
    TempFolder folder;
    const std::string animation = folder.file("Show.dmx");
    const std::string music = folder.file("Lied.ogg");
    EXPECT_FALSE(loadShowFile(animation).has_value());
    saveShowFile(everyKindOfFixture(music), animation);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"Show.varolux.json"}));
    const std::string text = [&] {
        const Bytes bytes = readBytes(folder.file("Show.varolux.json"));
        return std::string(bytes.begin(), bytes.end());
    }();
    EXPECT_NE(text.find("\"music\": \"Lied.ogg\""), std::string::npos);
    EXPECT_NE(text.find("LED-Bar „links“"), std::string::npos);
    const auto back = loadShowFile(animation);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->problems.empty());
    EXPECT_EQ(back->setup, everyKindOfFixture(music));

    // An empty patch is written as an empty list, so that the old patch does not come back.
    saveShowFile({}, animation);
    const auto emptied = loadShowFile(animation);
    ASSERT_TRUE(emptied.has_value());
    EXPECT_TRUE(emptied->setup.patch.empty());
    EXPECT_EQ(emptied->setup.music, "");
}

TEST(ShowFile, UnreadableFileIsAProblemNotAnError) {
    TempFolder folder;
    const std::string animation = folder.file("Show.dmx");
    // A folder with the show file's name makes reading fail while the path still exists.
    std::filesystem::create_directory(folder.file("Show.varolux.json"));
    const auto content = loadShowFile(animation);
    // The failure comes back as a problem inside a value, not as an empty result or an exception.
    ASSERT_TRUE(content.has_value());
    ASSERT_EQ(content->problems.size(), 1u);
    EXPECT_NE(content->problems[0].find("konnte nicht gelesen werden"), std::string::npos);
}

// Both animations are written from the same table, and the show file is then saved beside only one
// of them. Equal bytes show the patch is kept apart from the animation.
TEST(ShowFile, PatchNeverChangesAByteOfTheAnimation) {
    TempFolder folder;
    StepTable table;
    TableCounts counts(table);
    counts.setSteps(5);
    counts.setChannels(12);
    for (int r = 1; r <= 5; ++r)
        for (int c = 3; c < 15; ++c) table.setCell(c, r, std::to_string((r * 31 + c) % 256));
    table.refresh();
    saveAnimation(table, folder.file("plain.dmx"));
    saveAnimation(table, folder.file("patched.dmx"));
    saveShowFile(everyKindOfFixture(""), folder.file("patched.dmx"));
    EXPECT_EQ(readBytes(folder.file("plain.dmx")), readBytes(folder.file("patched.dmx")));
}

}  // namespace
