#pragma once

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <source_location>

#include "app/grid/step_grid.h"
#include "app/grid/step_table_model.h"
#include "app/main_window.h"
#include "app/panels/spin_control.h"
#include "app/preview/preview_window.h"
#include "fake_dialogs.h"
#include "named_child.h"

// What the window keeps between runs (the preview's place) goes to a folder of this test
// process, fresh for each run, never into the user's settings.
inline void keepSettingsInATestFolder() {
    static QTemporaryDir folder;
    static const bool pointed = [] {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        return true;
    }();
    (void)pointed;
}

// The preview once "Vorschau" has made it, else none.
inline PreviewWindow* openedPreview(const MainWindow& window) {
    return window.findChild<PreviewWindow*>(QStringLiteral("PreviewWindow"));
}

// The dock that holds the preview, closed as its close button closes it.
inline QDockWidget& previewDockOf(const MainWindow& window) {
    auto* dock = window.findChild<QDockWidget*>(QStringLiteral("PreviewDock"));
    if (!dock) qFatal("no preview dock");
    return *dock;
}

// A fresh window with fake dialogs, and the ways a test reaches into it as a user would.
struct FormFixture {
    std::unique_ptr<FakeDialogs> dialogs;
    std::unique_ptr<MainWindow> form;

    void create() {
        keepSettingsInATestFolder();
        form.reset();
        dialogs = std::make_unique<FakeDialogs>();
        form = std::make_unique<MainWindow>(dialogs.get());
        form->setSeedSource([] { return 12345u; });
    }
    void destroy() {
        form.reset();
        dialogs.reset();
    }
    // A control of the window by its object name; a missing one stops the test.
    template <typename T>
    T* child(const char* objectName,
             std::source_location where = std::source_location::current()) const {
        return ::child<T>(*form, objectName, where);
    }
    PreviewWindow* preview() const { return openedPreview(*form); }
    QDockWidget& previewDock() const { return previewDockOf(*form); }
    void closePreview() const { previewDock().close(); }
    // Opens the preview as a user does, through Ansicht → Vorschau found by their texts; the
    // entry is ticked while the preview is open.
    PreviewWindow& openPreviewByMenu() const {
        for (QAction* entry : form->menuBar()->actions()) {
            if (entry->text().remove('&') != QStringLiteral("Ansicht") || !entry->menu()) continue;
            for (QAction* item : entry->menu()->actions())
                if (item->text().remove('&') == QStringLiteral("Vorschau") && !item->isChecked())
                    item->trigger();
        }
        if (!preview()) qFatal("Vorschau opened no window");
        return *preview();
    }
    MainWindow& shown() {
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) qWarning("window not active");
        return *form;
    }
    // The text the grid shows for table cell (col, row), headers included.
    QString text(int col, int row) const {
        auto& model = form->model();
        if (row == 0) return model.headerData(col - 1, Qt::Horizontal, Qt::DisplayRole).toString();
        if (col == 0) return model.headerData(row - 1, Qt::Vertical, Qt::DisplayRole).toString();
        return model.data(model.index(row - 1, col - 1), Qt::DisplayRole).toString();
    }
    // Writes a table cell as an operation of the document, which announces it as it announces
    // every change: the model tells of exactly that cell.
    void put(int col, int row, const char* text) { form->document().setCell(col, row, text); }
    std::string cell(int col, int row) const { return form->table().cell(col, row); }
    QLineEdit* editor() const { return qobject_cast<QLineEdit*>(grid()->editorWidget()); }
    QPoint cellCentre(int col, int row) const {
        return grid()->visualRect(form->model().index(row - 1, col - 1)).center();
    }
    void click(int col, int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, modifiers, cellCentre(col, row));
    }
    // Clicks a cell with the grid focused and waits for its editor.
    bool focusCell(int col, int row) {
        grid()->setFocus();
        click(col, row);
        return QTest::qWaitFor([this] { return editor() != nullptr; });
    }
    StepGrid* grid() const { return child<StepGrid>("StringGrid1"); }
    static void retype(QLineEdit* field, const QString& typed) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, typed);
    }
};
