/*
 * Lets QTextDocument parse the HTML, finds the first table by walking its frames depth-first, and
 * copies each cell's plain text into a vector of rows.
 */
#include "app/html_table.h"

#include <QChar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// Each child frame is checked before the frames inside it. An outer table is therefore returned
// before any table nested in its cells, and a table inside an ordinary frame is still found.
QTextTable* firstTable(QTextFrame* frame) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) return table;
        if (QTextTable* inner = firstTable(child)) return inner;
    }
    return nullptr;
}

std::string cellText(const QTextTableCell& cell) {
    QTextCursor cursor = cell.firstCursorPosition();
    // Selecting from the cell's first position to its last gives all of the cell's text, over
    // several paragraphs if it has them.
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    // Paragraphs and line breaks inside the cell come as Unicode separators.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text.toStdString();
}

}  // namespace

std::vector<std::vector<std::string>> htmlTableCells(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    const QTextTable* table = firstTable(document.rootFrame());
    if (!table) return {};
    std::vector<std::vector<std::string>> rows(std::size_t(table->rows()));
    for (int r = 0; r < table->rows(); ++r) {
        auto& row = rows[std::size_t(r)];
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt returns the spanning cell for every position it covers, and that cell reports
            // its top-left row and column. For a cell spanning columns 0 and 1 of row 0, cellAt(0,
            // 1).column() is 0, so position (0, 1) gets an empty string.
            const bool own = cell.row() == r && cell.column() == c;
            row.push_back(own ? cellText(cell) : std::string());
        }
    }
    return rows;
}
