// Loaded into the program with LD_PRELOAD, so that a test drives the real program in a child
// process: it reads one command a line from stdin, does it as a user would and answers on
// stdout, ending each answer with "ok". It says "ready" once the window is up.
//
//   cell C R TEXT     makes table cell (C, R) current and types TEXT into it (emptied first)
//   steps N, channels N   types N into the count field and goes back to the grid
//   dump              the two count fields and every cell the grid shows, row by row
//   action NAME       the text of the menu entry NAME and whether it is enabled (1 or 0)
//   trigger NAME      chooses the menu entry NAME
//   save PATH         clicks "speichern" and answers the save dialog with PATH
//   widget NAME       whether the widget NAME is visible (1 or 0) and its text
//   click NAME        clicks the button NAME
//   locale            the C library's character set and character type, LC_ALL as the program
//                     sees it, and 1000 in the program's number format, separated by "|"
//   focus             the object name of the widget with the keyboard, "grid" for the grid and
//                     its editor
//   close             closes the window

#include <langinfo.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void print(const QString& line) {
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QWidget* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("Form1") && widget->isVisible()) return widget;
    }
    return nullptr;
}

QAbstractItemView* grid(QWidget* window) {
    return window->findChild<QAbstractItemView*>(QStringLiteral("StringGrid1"));
}

QLineEdit* cellEditor(QAbstractItemView* view) {
    for (QLineEdit* edit : view->findChildren<QLineEdit*>())
        if (edit->isVisible()) return edit;
    return nullptr;
}

void retype(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

void typeIntoCell(QWidget* window, int col, int row, const QString& text) {
    QAbstractItemView* view = grid(window);
    view->setFocus();
    const QModelIndex index = view->model()->index(row - 1, col - 1);
    view->scrollTo(index);
    view->setCurrentIndex(index);
    QTest::qWait(20);
    if (QLineEdit* editor = cellEditor(view)) {
        retype(editor, text);
    } else {
        print(QStringLiteral("no editor"));
    }
}

void typeCount(QWidget* window, const char* fieldName, const QString& text) {
    auto* field = window->findChild<QLineEdit*>(QLatin1String(fieldName));
    retype(field, text);
    grid(window)->setFocus();
    QTest::qWait(20);
}

void dump(QWidget* window) {
    print(QStringLiteral("steps: ") +
          window->findChild<QLineEdit*>(QStringLiteral("LabeledEdit1"))->text());
    print(QStringLiteral("channels: ") +
          window->findChild<QLineEdit*>(QStringLiteral("LabeledEdit2"))->text());
    const QAbstractItemModel& model = *grid(window)->model();
    QStringList header{QString()};
    for (int c = 0; c < model.columnCount(); ++c)
        header << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    print(header.join(u'|'));
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row{model.headerData(r, Qt::Vertical, Qt::DisplayRole).toString()};
        for (int c = 0; c < model.columnCount(); ++c)
            row << model.data(model.index(r, c), Qt::DisplayRole).toString();
        print(row.join(u'|'));
    }
}

QFileDialog* shownFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Until the dialog has come and gone: one still loading its folder may not take the name yet.
void answerSaveDialog(const QString& path, bool seen) {
    if (QFileDialog* dialog = shownFileDialog()) {
        seen = true;
        // selectFile() leaves the name field alone while it has the keyboard, so the name goes
        // straight into the field, as typed.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        else
            dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    }
    if (!seen || shownFileDialog())
        QTimer::singleShot(50, qApp, [path, seen] { answerSaveDialog(path, seen); });
}

QString textOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) return field->text();
    return {};
}

void describe(QWidget* window, const QString& name) {
    const QWidget* widget = window->findChild<QWidget*>(name);
    if (!widget) {
        print(QStringLiteral("no widget ") + name);
        return;
    }
    print((widget->isVisible() ? QStringLiteral("1|") : QStringLiteral("0|")) + textOf(widget));
}

void click(QWidget* window, const QString& name) {
    if (auto* button = window->findChild<QAbstractButton*>(name)) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        print(QStringLiteral("no button ") + name);
    }
}

void tellFocus(QWidget* window) {
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* view = grid(window);
    if (!focus) {
        print(QStringLiteral("none"));
    } else if (focus == view || view->isAncestorOf(focus)) {
        print(QStringLiteral("grid"));
    } else {
        print(focus->objectName());
    }
}

void tellLocale() {
    const char* all = std::getenv("LC_ALL");
    print(QString::fromUtf8(nl_langinfo(CODESET)) + u'|' +
          QString::fromUtf8(std::setlocale(LC_CTYPE, nullptr)) + u'|' +
          (all ? QString::fromUtf8(all) : QStringLiteral("(unset)")) + u'|' +
          QLocale().toString(1000));
}

void perform(const QString& line) {
    QWidget* window = mainWindow();
    const QString command = line.section(u' ', 0, 0);
    const QString rest = line.section(u' ', 1);
    if (!window) {
        print(QStringLiteral("no window"));
    } else if (command == QLatin1String("cell")) {
        typeIntoCell(window, rest.section(u' ', 0, 0).toInt(), rest.section(u' ', 1, 1).toInt(),
                     rest.section(u' ', 2));
    } else if (command == QLatin1String("steps")) {
        typeCount(window, "LabeledEdit1", rest);
    } else if (command == QLatin1String("channels")) {
        typeCount(window, "LabeledEdit2", rest);
    } else if (command == QLatin1String("dump")) {
        dump(window);
    } else if (command == QLatin1String("action") || command == QLatin1String("trigger")) {
        auto* action = window->findChild<QAction*>(rest);
        if (!action) {
            print(QStringLiteral("no action ") + rest);
        } else if (command == QLatin1String("action")) {
            // The text as the menu shows it, without its mnemonic.
            print(QString(action->text()).remove(u'&') + u'|' +
                  (action->isEnabled() ? u'1' : u'0'));
        } else {
            action->trigger();
        }
    } else if (command == QLatin1String("save")) {
        QTimer::singleShot(20, qApp, [rest] { answerSaveDialog(rest, false); });
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Button2")),
                          Qt::LeftButton);
    } else if (command == QLatin1String("widget")) {
        describe(window, rest);
    } else if (command == QLatin1String("click")) {
        click(window, rest);
    } else if (command == QLatin1String("locale")) {
        tellLocale();
    } else if (command == QLatin1String("focus")) {
        tellFocus(window);
    } else if (command == QLatin1String("close")) {
        print(QStringLiteral("ok"));
        window->close();
        return;
    } else {
        print(QStringLiteral("unknown command ") + command);
    }
    print(QStringLiteral("ok"));
}

void readCommands() {
    static std::string pending;
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return;
    pending.append(buffer, std::size_t(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        perform(QString::fromStdString(line));
    }
}

void whenShown() {
    if (!mainWindow()) {
        QTimer::singleShot(20, qApp, whenShown);
        return;
    }
    QWidget* window = mainWindow();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) print(QStringLiteral("window not active"));
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] { readCommands(); });
    print(QStringLiteral("ready"));
}

void startProbe() { QTimer::singleShot(0, qApp, whenShown); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
