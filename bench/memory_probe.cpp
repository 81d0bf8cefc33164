// Prints the resident memory of the whole editor process: with an empty window, after loading a
// full animation (1000 steps, 504 channels), after a generation over 504 channels, and the peak of
// loading a file of 100 000 records.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/grid/step_grid.h"
#include "app/main_window.h"
#include "app/panels/generator_panel.h"
#include "app/panels/spin_control.h"
#include "file/animation_file.h"
#include "file/step_record.h"
#include "named_child.h"
#include "table/step_limits.h"

namespace {

// Kilobytes of one line of /proc/self/status: VmRSS now, VmHWM the peak so far.
long statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

class ScriptedDialogs final : public Dialogs {
public:
    explicit ScriptedDialogs(QString name) : name_(std::move(name)) {}
    void information(QWidget*, const QString&) override {}
    void error(QWidget*, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    std::optional<QString> openFileName(QWidget*) override { return name_; }
    std::optional<QString> saveFileName(QWidget*, const QString&) override { return name_; }
    std::optional<QString> exportFileName(QWidget*) override { return name_; }
    std::optional<Rgb> chooseColour(QWidget*, Rgb start) override { return start; }

private:
    QString name_;
};

void writeFullAnimation(const std::string& path) {
    StepTable table;
    table.setRowCount(kMaxSteps + 1);
    table.setColumnCount(kMaxChannels + kExtraCols);
    for (int r = 1; r <= kMaxSteps; ++r)
        for (int c = 1; c < table.columnCount(); ++c) table.writeCell(c, r, (r + c) % 255 + 1);
    saveAnimation(table, path);
}

// 100 000 records; only those up to the one past step 1000 are kept.
void writeLongAnimation(const std::string& path) {
    constexpr std::size_t kRecords = 100000;
    std::vector<char> bytes(kRecords * kRecordSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 251);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Lets VmHWM start again from the present resident size.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void settle(MainWindow& form) {
    child<StepGrid>(form, "StringGrid1")->viewport()->repaint();
    QApplication::processEvents();
}

void report(const char* what, long rssKb, long baseKb, const char* base = "the empty window") {
    std::printf("%-34s VmRSS %7.1f MB  VmHWM %7.1f MB  beyond %s %6.1f MB\n", what,
                double(rssKb) / 1024, double(statusKb("VmHWM")) / 1024, base,
                double(statusKb("VmHWM") - baseKb) / 1024);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath("full.dmx");
    ScriptedDialogs dialogs(file);
    MainWindow form(&dialogs);
    QPushButton* load = child<QPushButton>(form, "Button1");
    GeneratorPanel* generator = child<GeneratorPanel>(form, "PageControl1");
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    settle(form);
    const long empty = statusKb("VmRSS");
    report("empty window", empty, empty);

    writeFullAnimation(QFile::encodeName(file).toStdString());
    QTest::mouseClick(load, Qt::LeftButton);
    settle(form);
    report("after loading 1000 x 504", statusKb("VmRSS"), empty);

    child<QAction>(form, "zuflligeinschalten1")->trigger();
    generator->litField->setText(QStringLiteral("100"));
    QTest::mouseClick(generator->generateButton, Qt::LeftButton);
    settle(form);
    report("after generating over 504 channels", statusKb("VmRSS"), empty);

    // A long file, loaded once with the step count already at 1000 and once from 4 steps: the
    // peak of each load alone, beyond what the process held before it.
    writeLongAnimation(QFile::encodeName(file).toStdString());
    for (const int steps : {kMaxSteps, kInitialSteps}) {
        child<SpinControl>(form, "UpDown1")->setPosition(steps);
        settle(form);
        resetPeakMemory();
        const long before = statusKb("VmRSS");
        QTest::mouseClick(load, Qt::LeftButton);
        settle(form);
        report(steps == kMaxSteps ? "100 000 records, 1000 steps before"
                                  : "100 000 records, 4 steps before",
               statusKb("VmRSS"), before, "what it held before");
    }
    return 0;
}
