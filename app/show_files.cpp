/*
 * Connects a StepDocument with an animation file and the show file beside it. load reads the show
 * file first, taking empty content when that fails. It then loads the animation inside
 * document.load as one edit of kind Load, widening the channel count to cover every patched
 * fixture. Keys the program does not know are kept in otherKeys_ for the next save, and read
 * problems end in one information box. save writes the animation, then the show file with those
 * keys.
 */
#include "app/show_files.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "app/dialogs.h"
#include "file/animation_file.h"
#include "file/show_file.h"
#include "table/step_counts.h"
#include "table/step_document.h"

namespace {

// QFile::encodeName gives the name in the file system's encoding for the std::string file
// functions.
std::string nativePath(const QString& name) { return QFile::encodeName(name).toStdString(); }

QString leftOutText(const std::string& showPath, const std::vector<std::string>& problems) {
    QStringList lines;
    // The box names the show file by its file name only, with one problem per line below it.
    lines << QString::fromUtf8("„%1“ wurde nicht vollständig gelesen:")
                 .arg(QFileInfo(QFile::decodeName(QByteArray::fromStdString(showPath))).fileName());
    for (const std::string& problem : problems) lines << QString::fromStdString(problem);
    lines << QString::fromUtf8("Die Animation wurde ohne das Genannte geladen.");
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

void ShowFiles::load(StepDocument& document, const QString& name, Dialogs& dialogs,
                     QWidget* parent) {
    const std::string path = nativePath(name);
    // A show file that cannot be read gives default content, so the animation still loads with an
    // empty setup.
    ShowFileContent show = loadShowFile(path).value_or(ShowFileContent{});
    // The file keeps the channels up to the last one lit; the patch's fixtures stay in sight.
    int lastPatched = 0;
    for (const Fixture& fixture : show.setup.patch.fixtures())
        lastPatched = std::max(lastPatched, fixture.last());
    document.load(
        [&path, lastPatched](StepTable& table, StepCounts& counts) {
            loadAnimation(table, counts, path);
            if (lastPatched > counts.channels()) counts.setChannels(lastPatched);
        },
        EditKind::Load, show.setup);
    // Kept in this object, so the keys of the file loaded last go into whichever file is saved
    // next.
    otherKeys_ = std::move(show.otherKeys);
    if (!show.problems.empty())
        dialogs.information(parent, leftOutText(showFilePath(path), show.problems));
}

void ShowFiles::save(const StepDocument& document, const QString& name) {
    const std::string path = nativePath(name);
    saveAnimation(document.table(), path);
    saveShowFile(document.setup(), path, otherKeys_);
}
