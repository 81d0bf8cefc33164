/*
 * Assembles the handbook from Markdown chapters. fromFolder reads each *.md file in name order,
 * and addChapter scans each chapter's lines, recording headings with unique anchors and the F1
 * names of comment lines, which it leaves out of the joined Markdown. markHeadings later pairs the
 * recorded headings, in order, with the heading blocks of a document rendered from that Markdown.
 */
#include "app/help/handbook.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString kBuiltInFolder = QStringLiteral(":/handbuch");
// Pixels above a heading, which Qt's Markdown reading leaves at none.
constexpr int kHeadingSpace = 10;

QString readText(const QString& path) {
    QFile file(path);
    // A file that cannot be opened counts as an empty chapter.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QString headingAnchor(const QString& text) {
    QString anchor;
    bool gap = false;
    // "Über die Tabelle" gives "ueber-die-tabelle". A run of other characters becomes one "-" only
    // between kept characters, so leading and trailing ones leave none, and non-ASCII letters
    // other than the four listed drop out like spaces.
    for (const QChar c : text.toLower()) {
        QString spelt;
        switch (c.unicode()) {
            case u'ä':
                spelt = QStringLiteral("ae");
                break;
            case u'ö':
                spelt = QStringLiteral("oe");
                break;
            case u'ü':
                spelt = QStringLiteral("ue");
                break;
            case u'ß':
                spelt = QStringLiteral("ss");
                break;
            default:
                if (c.isLetterOrNumber() && c.unicode() < 128) spelt = c;
        }
        if (spelt.isEmpty()) {
            gap = !anchor.isEmpty();
            continue;
        }
        if (gap) anchor += u'-';
        gap = false;
        anchor += spelt;
    }
    return anchor;
}

Handbook Handbook::builtIn() { return fromFolder(kBuiltInFolder); }

Handbook Handbook::fromFolder(const QString& folder) {
    const QDir dir(folder);
    QStringList chapters;
    for (const QString& name : dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
        chapters << readText(dir.filePath(name));
    return fromChapters(chapters);
}

Handbook Handbook::fromChapters(const QStringList& chapters) {
    Handbook handbook;
    for (const QString& chapter : chapters) handbook.addChapter(chapter);
    return handbook;
}

QString Handbook::uniqueAnchor(const QString& text) {
    const QString anchor = headingAnchor(text);
    // Counts per base anchor across all chapters: a second heading "Beispiel" gets "beispiel-2", a
    // third "beispiel-3".
    const int uses = anchorUses_[anchor]++;
    return uses == 0 ? anchor : QStringLiteral("%1-%2").arg(anchor).arg(uses + 1);
}

void Handbook::addChapter(const QString& text) {
    static const QRegularExpression heading(QStringLiteral("^(#{1,6})\\s+(.*?)\\s*#*\\s*$"));
    static const QRegularExpression contextLine(QStringLiteral("^\\s*<!--\\s*F1:(.*)-->\\s*$"));
    static const QRegularExpression fence(QStringLiteral("^\\s*(```|~~~)"));
    bool inCode = false;
    QStringList kept;
    for (const QString& line : text.split(u'\n')) {
        // The fence line itself is kept, and lines between fences are checked neither as headings
        // nor as F1 lines.
        if (fence.match(line).hasMatch()) inCode = !inCode;
        if (!inCode) {
            if (const auto found = contextLine.match(line); found.hasMatch()) {
                // F1 names point to the latest heading so far, possibly one of an earlier chapter,
                // or to an empty anchor before any heading; a name listed again takes the newer
                // anchor.
                const QString anchor = headings_.isEmpty() ? QString() : headings_.last().anchor;
                for (const QString& name : found.captured(1).split(u' ', Qt::SkipEmptyParts))
                    contexts_.insert(name, anchor);
                continue;
            }
            if (const auto found = heading.match(line); found.hasMatch()) {
                const QString title = found.captured(2);
                headings_.append({int(found.captured(1).size()), title, uniqueAnchor(title)});
            }
        }
        kept << line;
    }
    // Each chapter ends in "\n", so one more gives a blank line between chapters and the next
    // chapter's first line starts its own block.
    if (!markdown_.isEmpty() && !markdown_.endsWith(QStringLiteral("\n\n"))) markdown_ += u'\n';
    markdown_ += kept.join(u'\n');
    if (!markdown_.endsWith(u'\n')) markdown_ += u'\n';
    ++chapterCount_;
}

void Handbook::markHeadings(QTextDocument& document) const {
    qsizetype next = 0;
    // The nth heading block gets headings_[next]'s anchor, which relies on the rendered document
    // having one heading block per recorded heading, in the same order.
    for (QTextBlock block = document.begin(); block.isValid() && next < headings_.size();
         block = block.next()) {
        if (block.blockFormat().headingLevel() == 0) continue;
        QTextCursor cursor(block);
        cursor.setPosition(block.position());
        // block.length() includes the block separator, hence the - 1.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorNames({headings_[next].anchor});
        cursor.mergeCharFormat(format);
        QTextBlockFormat spaced;
        spaced.setTopMargin(kHeadingSpace);
        cursor.mergeBlockFormat(spaced);
        ++next;
    }
}

QString Handbook::plainText() const {
    QTextDocument document;
    document.setMarkdown(markdown_);
    return document.toPlainText();
}
