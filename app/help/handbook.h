#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;

// The German handbook: its chapters (Markdown files, read in the order of their names) as one
// text, the headings with the anchors the contents and F1 lead to, and which controls each part
// describes. A chapter names its controls in a line of its own below a heading,
// "<!-- F1: objectName ClassName … -->", so a new chapter brings its F1 parts without code.
class Handbook {
public:
    struct Heading {
        int level = 0;
        QString text;
        QString anchor;
    };

    // The handbook built into the program.
    [[nodiscard]] static Handbook builtIn();
    // Every *.md file of folder, in the order of their names.
    [[nodiscard]] static Handbook fromFolder(const QString& folder);
    // The chapters' texts, in order.
    [[nodiscard]] static Handbook fromChapters(const QStringList& chapters);

    [[nodiscard]] const QString& markdown() const noexcept { return markdown_; }
    [[nodiscard]] const QList<Heading>& headings() const noexcept { return headings_; }
    // The anchor of the part that describes the control or dialog with this object or class
    // name; empty when no part names it.
    [[nodiscard]] QString anchorFor(const QString& name) const { return contexts_.value(name); }
    [[nodiscard]] const QHash<QString, QString>& contexts() const noexcept { return contexts_; }
    [[nodiscard]] int chapterCount() const noexcept { return chapterCount_; }

    // Gives the heading blocks of a document made from markdown() their anchors, so that
    // QTextBrowser::scrollToAnchor finds them.
    void markHeadings(QTextDocument& document) const;
    // What a reader sees of the handbook, without the Markdown marks.
    [[nodiscard]] QString plainText() const;

private:
    void addChapter(const QString& text);
    [[nodiscard]] QString uniqueAnchor(const QString& text);

    QString markdown_;
    QList<Heading> headings_;
    QHash<QString, QString> contexts_;
    QHash<QString, int> anchorUses_;
    int chapterCount_ = 0;
};

// The anchor a heading text gets: lower case, umlauts spelt out, words joined by "-".
[[nodiscard]] QString headingAnchor(const QString& text);
