// Loaded into the installed program with LD_PRELOAD, so that a test sees the program exactly as
// installed: each time the event loop has run everything queued and is about to wait, it prints
// and closes the message box that is up, or else prints what the main window shows and closes
// it. It finds the grid by its object name and the count fields by their captions.

#include <QAbstractEventDispatcher>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <cstdio>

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

// A count field, found by the caption the user reads above it.
QString fieldText(QWidget* window, const char* caption) {
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text() != QString::fromUtf8(caption)) continue;
        if (const auto* field = qobject_cast<QLineEdit*>(label->buddy())) return field->text();
    }
    return QStringLiteral("(no field \"%1\")").arg(QString::fromUtf8(caption));
}

void printGrid(QWidget* window) {
    const auto* grid = window->findChild<QAbstractItemView*>(QStringLiteral("StringGrid1"));
    if (!grid || !grid->model()) {
        print(QStringLiteral("(no StringGrid1)"));
        return;
    }
    const QAbstractItemModel& model = *grid->model();
    QStringList header{QString()};
    for (int c = 0; c < model.columnCount(); ++c) {
        header << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    print(header.join(u'|'));
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row{model.headerData(r, Qt::Vertical, Qt::DisplayRole).toString()};
        for (int c = 0; c < model.columnCount(); ++c) {
            row << model.data(model.index(r, c), Qt::DisplayRole).toString();
        }
        print(row.join(u'|'));
    }
}

void look() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        print(QStringLiteral("box: ") + box->text());
        box->accept();
        return;
    }
    QWidget* window = mainWindow();
    if (!window) return;
    print(QStringLiteral("steps: ") + fieldText(window, "Anzahl der Schritte"));
    print(QStringLiteral("channels: ") + fieldText(window, "Anzahl der Kanäle"));
    printGrid(window);
    window->close();
}

void startProbe() {
    auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (!dispatcher) return;
    // Looking is queued, not done inside the dispatcher's own signal.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp,
                     [] { QTimer::singleShot(0, qApp, look); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
