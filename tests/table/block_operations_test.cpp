/*
 * Tests StepDocument's block edits on a table of steps (rows) and channels (columns): copying as
 * tab text or HTML, paste, set, clear, ramps and step moves. Doc builds a refreshed document with
 * every time and channel cell filled and its history cleared, so the edit under test is the only
 * undo step. expectOneStep then checks that undo restores the plain grid taken before and redo
 * restores the grid taken after. plainOf also covers row 0, column 0, columns past the channel
 * count and one far column. An edit that strays outside its block is therefore caught. The paste
 * parsing cases and the repeat cases are listed as parameter data.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "table/block_text.h"
#include "table/step_document.h"
#include "table/step_limits.h"

namespace {

using Lines = std::vector<std::vector<std::string>>;
using Shape = TableChange::Shape;

// The arguments read as two corners, while CellBlock takes the column span first and then the row
// span. A block is therefore written (firstCol, firstRow, lastCol, lastRow) throughout.
CellBlock block(int firstCol, int firstRow, int lastCol, int lastRow) {
    return {{firstCol, lastCol}, {firstRow, lastRow}};
}

// The table as a plain grid of strings: what a store of strings would hold, the retained rows and
// columns around the visible ones and one far column included.
using Plain = std::vector<std::vector<std::string>>;
// Lies far past every channel column of these small tables, so a cell written there must keep its
// text through each edit.
constexpr int kFarCol = 600;

Plain plainOf(const StepTable& table, int rows = 8, int cols = 12) {
    // Each row gets cols + 1 entries; the last one holds the far column.
    Plain plain(std::size_t(rows), std::vector<std::string>(std::size_t(cols) + 1));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) plain[std::size_t(r)][std::size_t(c)] = table.cell(c, r);
        plain[std::size_t(r)][std::size_t(cols)] = table.cell(kFarCol, r);
    }
    return plain;
}

// A refreshed document of `steps` x `channels` whose value cells hold `value`.
struct Doc {
    StepDocument doc;

    Doc(int steps, int channels, const char* value = "0") {
        doc.setSteps(steps);
        doc.setChannels(channels);
        // Runs from the hold column of step 1 to the last channel column. It writes every time and
        // channel cell but leaves the name column and the header row alone.
        doc.setBlock(block(kHoldCol, 1, channels + kExtraCols - 1, steps), value);
        // Without this, the setup's own setBlock would be an undo step, and expectOneStep's check
        // that only one step exists would fail.
        doc.clearHistory();
    }
    [[nodiscard]] std::string cell(int col, int row) const { return doc.table().cell(col, row); }
    [[nodiscard]] Lines rows(int firstCol, int firstRow, int lastCol, int lastRow) const {
        Lines lines;
        for (int r = firstRow; r <= lastRow; ++r) {
            lines.emplace_back();
            for (int c = firstCol; c <= lastCol; ++c) lines.back().push_back(cell(c, r));
        }
        return lines;
    }
    // Undo gives back the table as it was, redo as it was after; both are one step named `kind`.
    void expectOneStep(EditKind kind, const Plain& before) {
        ASSERT_NE(doc.nextUndo(), nullptr);
        EXPECT_EQ(doc.nextUndo()->kind, kind);
        const Plain after = plainOf(doc.table());
        // The dimensions are taken before undo so that redo can be seen to restore counts that the
        // edit grew, as a growing paste does.
        const Dimensions dims = doc.dimensions();
        doc.undo();
        EXPECT_EQ(plainOf(doc.table()), before);
        // An empty undo stack after one undo shows that the whole edit was recorded as exactly one
        // step.
        EXPECT_EQ(doc.nextUndo(), nullptr);
        doc.redo();
        EXPECT_EQ(plainOf(doc.table()), after);
        EXPECT_EQ(doc.dimensions(), dims);
    }
};

struct ParseCase {
    const char* name;
    std::string text;
    Lines lines;
};

class PasteParsing : public testing::TestWithParam<ParseCase> {};

TEST_P(PasteParsing, SplitsLinesAndCellsAsSpreadsheetsWriteThem) {
    const PastedCells pasted(GetParam().text);
    Lines lines;
    // lines() yields string_views, which are copied into strings here so they compare against
    // Lines.
    for (const auto& line : pasted.lines()) lines.emplace_back(line.begin(), line.end());
    EXPECT_EQ(lines, GetParam().lines);
}

// CRLF, LF and a lone CR each end a line. A final break adds no empty line, but breaks between
// lines do. A trailing tab adds an empty cell. Quotes protect tabs and line breaks, and a doubled
// quote inside them reads as one. A quote that never closes stays as plain text. Empty text gives
// no lines.
INSTANTIATE_TEST_SUITE_P(
    Texts, PasteParsing,
    testing::Values(ParseCase{"CrLf", "1\t2\r\n3\t4\r\n", {{"1", "2"}, {"3", "4"}}},
                    ParseCase{"LfWithoutFinalBreak", "1\n2", {{"1"}, {"2"}}},
                    ParseCase{"Cr", "1\r2\r", {{"1"}, {"2"}}},
                    ParseCase{"EmptyLinesInside", "5\n\n\n6\n", {{"5"}, {""}, {""}, {"6"}}},
                    ParseCase{"TrailingTabs", "1\t\n\t", {{"1", ""}, {"", ""}}},
                    ParseCase{"QuotedTab", "a\t\"b\tc\"\td", {{"a", "b\tc", "d"}}},
                    ParseCase{
                        "QuotedLineBreakAndQuote", "\"x\"\"y\r\nz\"\t7\r\n", {{"x\"y\r\nz", "7"}}},
                    ParseCase{"UnclosedQuoteIsPlain", "\"open\t1", {{"\"open", "1"}}},
                    ParseCase{"Ragged", "1\t2\t3\n4\n", {{"1", "2", "3"}, {"4"}}},
                    ParseCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockText, IsTabsAndLineFeedsAndReadsBackAsItWas) {
    Doc d(4, 3);
    d.doc.setCell(3, 2, "a\tb");
    d.doc.setCell(4, 2, "\"q\"");
    d.doc.setCell(5, 2, " 7");
    d.doc.setCell(1, 3, "300");
    // Cells that hold a tab or a quote are quoted with their inner quotes doubled, a leading space
    // is left bare, and every line ends in LF, the last one included.
    const std::string text = d.doc.blockText(block(1, 2, 5, 3));
    EXPECT_EQ(text, "0\t0\t\"a\tb\"\t\"\"\"q\"\"\"\t 7\n300\t0\t0\t0\t0\n");
    const PastedCells pasted(text);
    ASSERT_EQ(pasted.lineCount(), 2);
    EXPECT_EQ(pasted.lines()[0][2], "a\tb");
    EXPECT_EQ(pasted.lines()[0][3], "\"q\"");
    EXPECT_EQ(pasted.lines()[0][4], " 7");
}

// A quote anywhere in a cell would start a quoted field in a spreadsheet's reading; such a cell
// goes out quoted whole.
TEST(BlockText, QuotesEveryCellThatHoldsAQuote) {
    // A quote at any position quotes the whole cell: b" becomes "b""" with the inner quote doubled
    // and the closing quote added.
    const struct {
        const char* cell;
        const char* text;
    } cases[] = {{" \"a", "\" \"\"a\"\n"},
                 {"a\"b", "\"a\"\"b\"\n"},
                 {"b\"", "\"b\"\"\"\n"},
                 {"plain text", "plain text\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        Doc d(1, 1);
        d.doc.setCell(3, 1, c.cell);
        const std::string text = d.doc.blockText(block(3, 1, 3, 1));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(PastedCells(text).lines(),
                  (std::vector<std::vector<std::string_view>>{{c.cell}}));
        EXPECT_EQ(clipboardText({{c.cell}}), c.text);
    }
    // A cell with a tab or a line feed is quoted too, and an empty cell leaves only its separating
    // tab.
    const std::string rows = clipboardText({{"1", "a\tb"}, {"", "x\ny"}});
    EXPECT_EQ(rows, "1\t\"a\tb\"\n\t\"x\ny\"\n");
    EXPECT_EQ(PastedCells(rows).lines(),
              (std::vector<std::vector<std::string_view>>{{"1", "a\tb"}, {"", "x\ny"}}));
}

TEST(BlockText, IsAnHtmlTableTooWithItsMarkupEscaped) {
    Doc d(3, 2);
    d.doc.setCell(3, 2, "<b>&\"x\"");
    d.doc.setCell(4, 2, "one\r\ntwo\nthree");
    d.doc.setCell(1, 3, "300");
    // Angle brackets, ampersand and double quotes are escaped as entities, while line breaks
    // inside a cell are kept as they are.
    const std::string html = blockHtml(d.doc.table(), block(2, 2, 4, 3));
    EXPECT_NE(html.find("charset=utf-8"), std::string::npos);
    // Only the table part is compared exactly; the head before it is checked just for its charset.
    const auto table = html.substr(html.find("<table>"));
    EXPECT_EQ(table,
              "<table>\n"
              "<tr><td>0</td><td>&lt;b&gt;&amp;&quot;x&quot;</td><td>one\r\ntwo\nthree</td></tr>\n"
              "<tr><td>0</td><td>0</td><td>0</td></tr>\n"
              "</table></body></html>\n");
}

struct RepeatCase {
    const char* name;
    CellBlock selection;
    std::string text;
    Lines written;  // channels 1 to 4 of steps 1 to 4
};

class PasteRepeat : public testing::TestWithParam<RepeatCase> {};

// The block fills the selection only when the selection is a whole multiple of it both across and
// down. Otherwise the block is written once from the selection's top-left corner.
TEST_P(PasteRepeat, FillsAWholeMultipleOfTheBlockElseWritesItOnce) {
    Doc d(4, 4, "9");
    const Plain before = plainOf(d.doc.table());
    const RepeatCase& c = GetParam();
    const PasteResult result = d.doc.paste(c.selection, c.text);
    EXPECT_EQ(result.outcome, PasteResult::Outcome::Pasted);
    // Repeating or writing within the selection never changes the counts.
    EXPECT_EQ(d.doc.dimensions(), (Dimensions{4, 4}));
    EXPECT_EQ(d.rows(3, 1, 6, 4), c.written);
    d.expectOneStep(EditKind::Paste, before);
}

// In TwoLinesOverThreeByFour, a one-cell-wide block of two lines tiles 3 columns by 4 rows, and
// 300 lands in channels as 255. In the ragged case, the one-cell second line leaves its missing
// cell at 9 in every repeat. A 2 by 2 block over 3 columns or 3 rows is written once.
INSTANTIATE_TEST_SUITE_P(Blocks, PasteRepeat,
                         testing::Values(RepeatCase{"TwoCellsOverFourByTwo",
                                                    block(3, 1, 6, 2),
                                                    "1\t2\n",
                                                    {{"1", "2", "1", "2"},
                                                     {"1", "2", "1", "2"},
                                                     {"9", "9", "9", "9"},
                                                     {"9", "9", "9", "9"}}},
                                         RepeatCase{"TwoLinesOverThreeByFour",
                                                    block(4, 1, 6, 4),
                                                    "1\r\n300\r\n",
                                                    {{"9", "1", "1", "1"},
                                                     {"9", "255", "255", "255"},
                                                     {"9", "1", "1", "1"},
                                                     {"9", "255", "255", "255"}}},
                                         RepeatCase{"RaggedBlockRepeatsTheCellsItHas",
                                                    block(3, 1, 6, 4),
                                                    "1\t2\n3\n",
                                                    {{"1", "2", "1", "2"},
                                                     {"3", "9", "3", "9"},
                                                     {"1", "2", "1", "2"},
                                                     {"3", "9", "3", "9"}}},
                                         RepeatCase{"NotAMultipleAcrossIsWrittenOnce",
                                                    block(3, 1, 5, 4),
                                                    "1\t2\n3\t4\n",
                                                    {{"1", "2", "9", "9"},
                                                     {"3", "4", "9", "9"},
                                                     {"9", "9", "9", "9"},
                                                     {"9", "9", "9", "9"}}},
                                         RepeatCase{"NotAMultipleDownIsWrittenOnce",
                                                    block(3, 1, 6, 3),
                                                    "1\t2\n3\t4\n",
                                                    {{"1", "2", "9", "9"},
                                                     {"3", "4", "9", "9"},
                                                     {"9", "9", "9", "9"},
                                                     {"9", "9", "9", "9"}}},
                                         RepeatCase{"TheSameSizeIsWrittenOnce",
                                                    block(4, 2, 5, 3),
                                                    "1\t2\n3\t4\n",
                                                    {{"9", "9", "9", "9"},
                                                     {"9", "1", "2", "9"},
                                                     {"9", "3", "4", "9"},
                                                     {"9", "9", "9", "9"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cell with a line break of any kind alone, as a spreadsheet pastes it in quotes, is copied in
// quotes: pasted back it stays one cell and leaves the step below alone.
TEST(BlockText, QuotesEachKindOfLineBreak) {
    for (const char* breaking : {"a\rb", "a\nb", "a\r\nb", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(breaking)));
        Doc d(4, 3);
        d.doc.setCell(3, 2, breaking);
        const std::string text = d.doc.blockText(block(3, 2, 3, 2));
        // Every kind of break, even a lone CR, puts the cell in quotes.
        EXPECT_EQ(text, "\"" + std::string(breaking) + "\"\n");
        const PastedCells pasted(text);
        ASSERT_EQ(pasted.lineCount(), 1);
        ASSERT_EQ(pasted.lines()[0].size(), 1u);
        EXPECT_EQ(pasted.lines()[0][0], breaking);
        // A mark on the step below shows that pasting the quoted text back fills one cell and does
        // not spill a line onto the next step.
        d.doc.setCell(4, 3, "9");
        d.doc.paste(block(4, 2, 4, 2), text);
        EXPECT_EQ(d.doc.table().cell(4, 3), "9") << "the step below is untouched";
    }
}

TEST(Paste, WritesEachTextThenRefreshesAsTypedTextIs) {
    Doc d(4, 2, "9");
    const Plain before = plainOf(d.doc.table());
    // The time column caps 70000 at 65535. The channels cap 300 at 255 and read $FF as hex 255.
    // abc reads as 0, and the short middle line writes only its first cell.
    const PasteResult result =
        d.doc.paste(block(2, 2, 2, 2), "70000\t300\t$FF\r\nabc\r\n-5\t\t 7 \r\n");
    EXPECT_EQ(result.outcome, PasteResult::Outcome::Pasted);
    EXPECT_FALSE(result.leftOut);
    EXPECT_EQ(d.doc.dimensions(), (Dimensions{4, 2}));
    // Ragged lines write only the cells they have.
    EXPECT_EQ(d.rows(1, 2, 4, 4),
              (Lines{{"9", "65535", "255", "255"}, {"9", "0", "9", "9"}, {"9", "-5", "0", "0"}}));
    // A paste that fits within the counts yields one Kept change; its column span comes from the
    // widest line, 3 cells from column 2.
    ASSERT_EQ(result.changes.size(), 1u);
    EXPECT_EQ(result.changes[0].shape, Shape::Kept);
    EXPECT_EQ(result.changes[0].rows, (IndexSpan{2, 4}));
    EXPECT_EQ(result.changes[0].columns, (IndexSpan{2, 4}));
    d.expectOneStep(EditKind::Paste, before);
}

TEST(Paste, ASingleValueFillsTheSelection) {
    Doc d(4, 2, "9");
    d.doc.paste(block(1, 2, 4, 3), "300\r\n");
    EXPECT_EQ(d.rows(1, 1, 4, 4), (Lines{{"9", "9", "9", "9"},
                                         {"300", "300", "255", "255"},
                                         {"300", "300", "255", "255"},
                                         {"9", "9", "9", "9"}}));
}

TEST(Paste, GrowsTheCountsToHoldTheBlock) {
    Doc d(4, 2);
    const Plain before = plainOf(d.doc.table());
    // Three lines from step 3 need step 5, and three cells from column 4 reach channel 4, so the
    // counts grow to 5 by 4.
    const PasteResult result = d.doc.paste(block(4, 3, 4, 3), "1\t2\t3\n4\t5\t6\n7\n");
    EXPECT_EQ(d.doc.dimensions(), (Dimensions{5, 4}));
    EXPECT_FALSE(result.leftOut);
    // The empty cells of the short third line are filled with 0 by the refresh.
    EXPECT_EQ(d.rows(4, 3, 6, 5), (Lines{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "0", "0"}}));
    // Growth is reported in order: rows inserted at 5, columns inserted at 5, each without cell
    // changes, then a Kept change that carries the new dimensions.
    ASSERT_EQ(result.changes.size(), 3u);
    EXPECT_EQ(result.changes[0].shape, Shape::RowsInserted);
    EXPECT_EQ(result.changes[0].at, 5);
    EXPECT_FALSE(result.changes[0].cellsChanged());
    EXPECT_EQ(result.changes[1].shape, Shape::ColumnsInserted);
    EXPECT_EQ(result.changes[1].at, 5);
    EXPECT_FALSE(result.changes[1].cellsChanged());
    EXPECT_EQ(result.changes[2].shape, Shape::Kept);
    EXPECT_EQ(result.changes[2].after, (Dimensions{5, 4}));
    // New steps and channels get their header texts in column 0 and row 0.
    EXPECT_EQ(d.cell(0, 5), "Schritt 5");
    EXPECT_EQ(d.cell(6, 0), "Kanal 4");
    d.expectOneStep(EditKind::Paste, before);
}

TEST(Paste, LeavesOutWhatLiesPastTheMostStepsAndChannels) {
    Doc d(999, 503);
    // Column 505 is channel 503, so only one more channel and one more step fit under kMaxSteps
    // and kMaxChannels. The third line and third column are dropped, and leftOut reports it.
    const PasteResult result =
        d.doc.paste(block(505, 999, 505, 999), "1\t2\t3\n4\t5\t6\n7\t8\t9\n");
    EXPECT_TRUE(result.leftOut);
    EXPECT_EQ(d.doc.dimensions(), (Dimensions{kMaxSteps, kMaxChannels}));
    EXPECT_EQ(d.rows(505, 999, 507, 1001), (Lines{{"1", "2", ""}, {"4", "5", ""}, {"", "", ""}}));
}

TEST(Paste, RefusesTooMuchTextAndEmptyText) {
    Doc d(4, 2, "9");
    const Plain before = plainOf(d.doc.table());
    // One byte over kMaxPasteBytes is refused outright. Neither refusal writes a cell or records
    // an undo step.
    const std::string huge(kMaxPasteBytes + 1, '1');
    EXPECT_EQ(d.doc.paste(block(1, 1, 1, 1), huge).outcome, PasteResult::Outcome::TooLarge);
    EXPECT_EQ(d.doc.paste(block(1, 1, 1, 1), "").outcome, PasteResult::Outcome::Nothing);
    EXPECT_EQ(plainOf(d.doc.table()), before);
    EXPECT_EQ(d.doc.nextUndo(), nullptr);
}

TEST(SetAndClear, WriteEveryCellOfTheBlock) {
    struct Case {
        const char* text;
        const char* time;
        const char* channel;
    };
    // Each text goes into a time column (2) and a channel column (3). 300 fits a time but caps at
    // 255 as a channel, 70000 caps at 65535 and 255, abc reads as 0, and a leading $ reads hex, so
    // $10 is 16.
    for (const Case& c : {Case{"300", "300", "255"}, Case{"70000", "65535", "255"},
                          Case{"abc", "0", "0"}, Case{"$10", "16", "16"}}) {
        Doc d(4, 2, "9");
        const Plain before = plainOf(d.doc.table());
        const TableChange change = d.doc.setBlock(block(2, 2, 3, 3), c.text);
        EXPECT_EQ(d.rows(1, 2, 4, 3),
                  (Lines{{"9", c.time, c.channel, "9"}, {"9", c.time, c.channel, "9"}}))
            << c.text;
        EXPECT_EQ(change.rows, (IndexSpan{2, 3}));
        EXPECT_EQ(change.columns, (IndexSpan{2, 3}));
        d.expectOneStep(EditKind::SetValues, before);
    }
    // Clear and Cut both write 0 into every cell of the block; they differ only in the kind of
    // undo step they record.
    for (const EditKind kind : {EditKind::Clear, EditKind::Cut}) {
        Doc d(4, 2, "9");
        const Plain before = plainOf(d.doc.table());
        d.doc.clearBlock(block(1, 3, 4, 4), kind);
        EXPECT_EQ(d.rows(1, 2, 4, 4),
                  (Lines{{"9", "9", "9", "9"}, {"0", "0", "0", "0"}, {"0", "0", "0", "0"}}));
        d.expectOneStep(kind, before);
    }
}

TEST(Ramp, OverTheStepsRoundsHalfUpFromWhatEachEndStandsFor) {
    Doc d(6, 3);
    const auto put = [&](int col, const char* top, const char* bottom) {
        d.doc.setCell(col, 1, top);
        d.doc.setCell(col, 5, bottom);
    };
    put(1, "0", "1000");
    put(3, "0", "255");
    put(4, "255", "0");
    put(5, "-5", "300");  // 251 and 255 are what the file would keep
    d.doc.setCell(6, 2, "77");
    d.doc.refresh();
    d.doc.clearHistory();
    const Plain before = plainOf(d.doc.table());
    // Each column ramps between its step-1 and step-5 values, rounding half up. Column 1 gives
    // 250, 500, 750. Column 3 gives 63.75, 127.5, 191.25, rounded to 64, 128, 191. Column 5 ramps
    // from the refreshed ends 251 and 255, giving 252, 253, 254.
    const TableChange change = d.doc.rampSteps(block(1, 1, 5, 5));
    // Column 6 lies past the channel count.
    EXPECT_EQ(d.rows(1, 1, 6, 6), (Lines{{"0", "0", "0", "255", "-5", ""},
                                         {"250", "0", "64", "191", "252", "77"},
                                         {"500", "0", "128", "128", "253", ""},
                                         {"750", "0", "191", "64", "254", ""},
                                         {"1000", "0", "255", "0", "255", ""},
                                         {"0", "0", "0", "0", "0", ""}}));
    // Only the inner steps change: the end rows keep their own text, -5 included, and step 6 lies
    // outside the block.
    EXPECT_EQ(change.rows, (IndexSpan{2, 4}));
    EXPECT_EQ(change.columns, (IndexSpan{1, 5}));
    d.expectOneStep(EditKind::RampSteps, before);
}

TEST(Ramp, OverTheChannelsLeavesTheTimes) {
    Doc d(3, 5, "9");
    d.doc.setCell(3, 2, "10");
    d.doc.setCell(7, 2, "50");
    d.doc.refresh();
    d.doc.clearHistory();
    const Plain before = plainOf(d.doc.table());
    // Step 2 ramps from 10 in column 3 to 50 in column 7, in steps of 10. The time columns inside
    // the block are left alone, and step 3 has equal ends of 9, so it stays 9.
    const TableChange change = d.doc.rampChannels(block(1, 2, 7, 3));
    EXPECT_EQ(d.rows(1, 2, 7, 3), (Lines{{"9", "9", "10", "20", "30", "40", "50"},
                                         {"9", "9", "9", "9", "9", "9", "9"}}));
    EXPECT_EQ(change.columns, (IndexSpan{4, 6}));
    EXPECT_EQ(change.rows, (IndexSpan{2, 3}));
    d.expectOneStep(EditKind::RampChannels, before);
}

TEST(Ramp, NeedsThreeStepsOrThreeChannels) {
    Doc d(4, 4, "9");
    d.doc.setCell(3, 1, "0");
    d.doc.refresh();
    d.doc.clearHistory();
    const Plain before = plainOf(d.doc.table());
    // Two steps leave no inner cell to ramp, so the change is empty and no undo step is recorded.
    EXPECT_TRUE(d.doc.rampSteps(block(3, 1, 6, 2)).changesNothing());
    // Four columns, but only two of them channels.
    EXPECT_TRUE(d.doc.rampChannels(block(1, 1, 4, 4)).changesNothing());
    EXPECT_EQ(plainOf(d.doc.table()), before);
    EXPECT_EQ(d.doc.nextUndo(), nullptr);
}

struct MoveCase {
    const char* name;
    int first;
    int last;
    StepMove move;
    std::vector<std::string> order;  // the steps' hold times afterwards
    IndexSpan changed;
};

class MoveSteps : public testing::TestWithParam<MoveCase> {};

// Whole rows move, cells past the channel count and the far column included. The step the
// selection passes over goes to the other end of the selection. The step names in column 0 stay
// with the row numbers.
TEST_P(MoveSteps, CarriesWholeRowsAndSendsTheDisplacedStepToTheOtherEnd) {
    const MoveCase& mc = GetParam();
    Doc d(5, 2);
    for (int r = 1; r <= 5; ++r) {
        const std::string n = std::to_string(r);
        d.doc.setCell(1, r, n);
        d.doc.setCell(4, r, "ch" + n);
        d.doc.setCell(9, r, "kept" + n);  // past the channel count
        d.doc.setCell(kFarCol, r, "far" + n);
    }
    d.doc.clearHistory();
    const Plain before = plainOf(d.doc.table());
    const TableChange change = d.doc.moveSteps(block(3, mc.first, 4, mc.last), mc.move);
    std::vector<std::string> order;
    for (int r = 1; r <= 5; ++r) {
        const std::string n = d.cell(1, r);
        order.push_back(n);
        EXPECT_EQ(d.cell(4, r), "ch" + n);
        EXPECT_EQ(d.cell(9, r), "kept" + n);
        EXPECT_EQ(d.cell(kFarCol, r), "far" + n);
        // Names follow the position, not the moved content.
        EXPECT_EQ(d.cell(0, r), "Schritt " + std::to_string(r));
    }
    EXPECT_EQ(order, mc.order);
    EXPECT_EQ(change.rows, mc.changed);
    // A move that cannot go further at the table's edge leaves the rows as they are and records no
    // undo step.
    if (mc.changed.empty()) {
        EXPECT_EQ(d.doc.nextUndo(), nullptr);
    } else {
        d.expectOneStep(mc.move == StepMove::Up ? EditKind::MoveStepsUp : EditKind::MoveStepsDown,
                        before);
    }
}

// In UpFromTheMiddle, steps 2 and 3 rise to rows 1 and 2 and step 1 drops to row 3, so rows 1 to 3
// change. In DownFromTheMiddle, step 4 rises to row 2 and rows 2 to 4 change.
INSTANTIATE_TEST_SUITE_P(
    Blocks, MoveSteps,
    testing::Values(
        MoveCase{"UpFromTheMiddle", 2, 3, StepMove::Up, {"2", "3", "1", "4", "5"}, {1, 3}},
        MoveCase{"DownFromTheMiddle", 2, 3, StepMove::Down, {"1", "4", "2", "3", "5"}, {2, 4}},
        MoveCase{"DownToTheLast", 4, 4, StepMove::Down, {"1", "2", "3", "5", "4"}, {4, 5}},
        MoveCase{"UpAtTheFirst", 1, 2, StepMove::Up, {"1", "2", "3", "4", "5"}, {}},
        MoveCase{"DownAtTheLast", 3, 5, StepMove::Down, {"1", "2", "3", "4", "5"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MoveSteps, UndoAnnouncesTheRowsNotTheWholeTable) {
    Doc d(6, 2);
    for (int r = 1; r <= 6; ++r) d.doc.setCell(1, r, std::to_string(r));
    d.doc.moveSteps(block(1, 2, 1, 4), StepMove::Down);
    const HistoryChange undone = d.doc.undo();
    EXPECT_EQ(undone.kind, EditKind::MoveStepsDown);
    EXPECT_EQ(undone.change.shape, Shape::Kept);
    // Moving steps 2 to 4 down touches rows 2 to 5, and undo reports just that span as a Kept
    // change.
    EXPECT_EQ(undone.change.rows, (IndexSpan{2, 5}));
    EXPECT_EQ(d.cell(1, 2), "2");
    EXPECT_EQ(d.cell(1, 5), "5");
}

}  // namespace
