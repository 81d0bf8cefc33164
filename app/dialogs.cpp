/*
 * Puts real Qt boxes and dialogs behind the Dialogs interface. Every box runs through runModal,
 * which gives the keyboard back to the parent after exec. Every file dialog first goes through
 * prepareFileDialog, which sizes it and fits its columns. The open and save dialogs share one
 * folder kept in the program settings: it is read before the dialog opens and written only after a
 * name is accepted. The music dialog keeps a folder of its own and falls back to the shared one. A
 * cancel, an empty selection or an invalid colour comes back as std::nullopt.
 */
#include "app/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <memory>

#include "app/app_texts.h"
#include "app/common/program_settings.h"
#include "app/common/keyboard_back.h"
#include "app/panels/set_values_dialog.h"

namespace {

constexpr char kAnimationSuffix[] = "dmx";
constexpr char kAnimationFilter[] = "Animationen (*.dmx)";
constexpr char kShowSuffix[] = "olashow";
constexpr char kShowFilter[] = "OLA-Shows (*.olashow)";

// Settings key of the folder shared by the open and save dialogs; the export dialog neither reads
// nor writes it.
constexpr char kFolderKey[] = "files/folder";
// A separate key, so picking music does not move the folder animations open in, and the reverse.
constexpr char kMusicFolderKey[] = "files/musicFolder";
constexpr char kMusicFilter[] = "Musik (*.wav *.flac *.ogg *.oga *.mp3);;Alle Dateien (*)";

// Empty until a name was first accepted in the open or save dialog.
QString lastFolder() { return programSettings().value(QLatin1String(kFolderKey)).toString(); }

void keepFolderOf(const QString& name) {
    // Keeps the folder, not the file: /home/u/shows/a.dmx keeps /home/u/shows.
    programSettings().setValue(QLatin1String(kFolderKey), QFileInfo(name).absolutePath());
}

// The smallest first size of a file dialog; a larger size hint wins in prepareFileDialog.
constexpr int kFileDialogWidth = 760;
constexpr int kFileDialogHeight = 440;
constexpr int kNameColumn = 0;
// The detail view of QFileSystemModel has four columns: name, size, type and date modified.
constexpr int kFileColumns = 4;

// Qt's file dialog opens its detail view with columns too narrow for a German date or file type,
// and the name column cuts long names. Once the first folder is read, every column gets the width
// its entries need, the name column the rest; the dialog grows for them as far as the screen lets
// it.
void fitColumnsOnce(QFileDialog& dialog) {
    // Looked up by the object name of the widget-based dialog's detail view; if either the view or
    // the model is not found, nothing is fitted.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* files = dialog.findChild<QFileSystemModel*>();
    if (!view || !files) return;
    // Shared so the lambda can hold its own connection and cut it, which makes the fit run once
    // per dialog. The connection is queued, so the fit runs after the model's own handling of the
    // loaded folder.
    auto fit = std::make_shared<QMetaObject::Connection>();
    *fit = QObject::connect(
        files, &QFileSystemModel::directoryLoaded, view,
        [&dialog, view, fit] {
            // Cut first, so a folder loaded later does not widen the dialog again.
            QObject::disconnect(*fit);
            QHeaderView* header = view->header();
            int others = 0;
            for (int column = kNameColumn + 1; column < kFileColumns; ++column) {
                view->resizeColumnToContents(column);
                others += header->sectionSize(column);
            }
            // The width the names need: the larger of their widest entry and the header label.
            const int names =
                std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(kNameColumn),
                         header->sectionSizeHint(kNameColumn));
            // Positive when the columns need more than the viewport shows. For example, names 300,
            // other columns 350 and a viewport of 500 give 150 pixels to add.
            const int missing = names + others - view->viewport()->width();
            if (missing > 0) {
                QRect frame = dialog.geometry();
                const QScreen* screen = dialog.screen();
                // Without a screen the dialog's own frame is the limit, so the width stays as it
                // is.
                const QRect room = screen ? screen->availableGeometry() : frame;
                frame.setWidth(std::min(frame.width() + missing, room.width()));
                // Shifts the widened frame left where needed so its right edge stays on the
                // screen, without passing the screen's left edge.
                frame.moveLeft(
                    std::clamp(frame.left(), room.left(), room.right() + 1 - frame.width()));
                dialog.setGeometry(frame);
            }
            // The entries of a large folder arrive after it is read: the columns keep fitting
            // them, the name column taking what the others leave.
            for (int column = kNameColumn + 1; column < kFileColumns; ++column)
                header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
            header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
        },
        Qt::QueuedConnection);
}

// The dialog's first size, with the room its columns need.
void prepareFileDialog(QFileDialog& dialog) {
    // Takes the larger of the hint and the minimum in each direction: a hint of 600 by 480 gives
    // 760 by 480.
    dialog.resize(std::max(dialog.sizeHint().width(), kFileDialogWidth),
                  std::max(dialog.sizeHint().height(), kFileDialogHeight));
    fitColumnsOnce(dialog);
}

// Every box and dialog runs here: the window it came up over takes the keyboard back when it
// closes. Without a window manager, or with one that leaves the focus where the pointer is, the
// window would stay inactive and its shortcuts dead.
int runModal(QDialog& dialog, QWidget* parent) {
    const int result = dialog.exec();
    giveKeyboardBack(parent);
    return result;
}

QString withExtension(const QString& name, const char* suffix) {
    // Only the file part is checked, so a dot in a folder name does not count. An empty name, or
    // one with a dot anywhere, stays unchanged: "show.v2" keeps its name.
    if (name.isEmpty() || QFileInfo(name).fileName().contains(u'.')) return name;
    return name + u'.' + QLatin1String(suffix);
}

}  // namespace

QString errorBoxText(const QString& text) {
    // "Datei fehlt" becomes "Datei fehlt.", while a text ending in ".", "!" or ")" stays as it is.
    if (!text.isEmpty() && text.back() > QChar(u'.')) return text + u'.';
    return text;
}

QString withAnimationExtension(const QString& name) {
    return withExtension(name, kAnimationSuffix);
}

QString withShowExtension(const QString& name) { return withExtension(name, kShowSuffix); }

void QtDialogs::information(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kAppTitle), text, QMessageBox::Ok,
                    parent);
    runModal(box, parent);
}

void QtDialogs::error(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kAppTitle), errorBoxText(text),
                    QMessageBox::Ok, parent);
    runModal(box, parent);
}

std::optional<QString> QtDialogs::openFileName(QWidget* parent) {
    QFileDialog dialog(parent, QString(), lastFolder());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepareFileDialog(dialog);
    // A cancel and an accepted dialog without a selection both give nothing, and neither touches
    // the kept folder.
    if (runModal(dialog, parent) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString name = dialog.selectedFiles().constFirst();
    // An empty first entry also counts as a cancel.
    if (name.isEmpty()) return std::nullopt;
    keepFolderOf(name);
    return name;
}

std::optional<QString> QtDialogs::saveFileName(QWidget* parent, const QString& proposed) {
    QFileDialog dialog(parent, QString(), lastFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QString::fromUtf8(kAnimationFilter));
    dialog.setDefaultSuffix(QLatin1String(kAnimationSuffix));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // With an empty proposal, as before the first load or save, the name field starts as the
    // dialog sets it.
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    prepareFileDialog(dialog);
    if (runModal(dialog, parent) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // ".dmx" is added when the file name has no dot: "licht" becomes "licht.dmx", while
    // "licht.alt" stays. The folder kept is the folder of this final name.
    const QString name = withAnimationExtension(dialog.selectedFiles().constFirst());
    keepFolderOf(name);
    return name;
}

// Unlike the animation's save dialog, this one asks before it replaces a file.
std::optional<QString> QtDialogs::exportFileName(QWidget* parent) {
    // No start folder is given and none is kept afterwards, so the export dialog opens where Qt
    // places it.
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QString::fromUtf8(kShowFilter));
    dialog.setDefaultSuffix(QLatin1String(kShowSuffix));
    prepareFileDialog(dialog);
    if (runModal(dialog, parent) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The same rule as for saving, with ".olashow".
    return withShowExtension(dialog.selectedFiles().constFirst());
}

std::optional<Rgb> QtDialogs::chooseColour(QWidget* parent, Rgb start) {
    // Opens on the given colour, built from its three 8-bit channels.
    QColorDialog dialog(QColor(start.red, start.green, start.blue), parent);
    if (runModal(dialog, parent) != QDialog::Accepted) return std::nullopt;
    const QColor chosen = dialog.selectedColor();
    // An invalid colour counts as a cancel.
    if (!chosen.isValid()) return std::nullopt;
    // A valid QColor reports red, green and blue in 0 to 255, so the narrowing casts keep the
    // values.
    return Rgb{static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
               static_cast<std::uint8_t>(chosen.blue())};
}

std::optional<QString> QtDialogs::valueToSet(QWidget* parent) {
    SetValuesDialog dialog(parent);
    if (runModal(dialog, parent) != QDialog::Accepted) return std::nullopt;
    return dialog.value();
}

std::optional<QString> QtDialogs::musicFileName(QWidget* parent) {
    // The music folder comes first; until music has been picked once it is empty, and the shared
    // animation folder is used.
    const QString folder = programSettings().value(QLatin1String(kMusicFolderKey)).toString();
    QFileDialog dialog(parent, QStringLiteral("Musik laden"),
                       folder.isEmpty() ? lastFolder() : folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromUtf8(kMusicFilter));
    prepareFileDialog(dialog);
    if (runModal(dialog, parent) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString name = dialog.selectedFiles().constFirst();
    if (name.isEmpty()) return std::nullopt;
    // Only the music key is written, so the animation dialogs keep their folder.
    programSettings().setValue(QLatin1String(kMusicFolderKey), QFileInfo(name).absolutePath());
    return name;
}

std::optional<OnBeatChoice> QtDialogs::onBeatChoice(QWidget* parent, bool askTempo) {
    // askTempo is handed to the dialog, which decides from it whether to ask for a tempo.
    OnBeatDialog dialog(askTempo, parent);
    if (runModal(dialog, parent) != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}
