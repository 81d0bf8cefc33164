#pragma once

#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <memory>

#include "fake_dialogs.h"
#include "form1.h"
#include "step_grid.h"
#include "step_table_model.h"

// A fresh window with fake dialogs, and the ways a test reaches into it as a user would.
struct FormFixture {
    std::unique_ptr<FakeDialogs> dialogs;
    std::unique_ptr<TForm1> form;

    void create() {
        form.reset();
        dialogs = std::make_unique<FakeDialogs>();
        form = std::make_unique<TForm1>(dialogs.get());
        form->setSeedSource([] { return 12345u; });
    }
    void destroy() {
        form.reset();
        dialogs.reset();
    }
    TForm1& shown() {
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
    std::string cell(int col, int row) const { return form->table().Cells(col, row); }
    QLineEdit* editor() const {
        return qobject_cast<QLineEdit*>(form->StringGrid1->editorWidget());
    }
    QPoint cellCentre(int col, int row) const {
        return form->StringGrid1->visualRect(form->model().index(row - 1, col - 1)).center();
    }
    void click(int col, int row, Qt::KeyboardModifiers modifiers = {}) {
        TStepGrid* grid = form->StringGrid1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cellCentre(col, row));
    }
    // Clicks a cell with the grid focused and waits for its editor.
    bool focusCell(int col, int row) {
        form->StringGrid1->setFocus();
        click(col, row);
        return QTest::qWaitFor([this] { return editor() != nullptr; });
    }
    static void retype(QLineEdit* field, const QString& typed) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, typed);
    }
};
