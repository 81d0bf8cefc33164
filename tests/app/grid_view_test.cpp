#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "form_fixture.h"
#include "table/step_limits.h"

// What the grid shows after the counts change under a scrolled view.
class ShrunkViewTest : public QObject {
    Q_OBJECT

    FormFixture f_;

    void setCount(const char* field, const char* typed) {
        FormFixture::retype(f_.child<QLineEdit>(field), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The header's sections cover the viewport from its first pixel, or end before its last only
    // when every section is in view.
    static bool showsCellsOnly(const QHeaderView& header, int viewportLength) {
        const int overhang = header.length() - header.offset();
        return overhang >= viewportLength || header.offset() == 0;
    }

private slots:
    void init() {
        QLocale::setDefault(QLocale::c());
        f_.create();
        f_.shown();
    }
    void cleanup() { f_.destroy(); }

    // The counts grow, Ctrl+End scrolls to the last cell, and the counts shrink to a table a
    // little larger than the view, which a view left scrolled would show with empty space.
    void fewerColumnsOrStepsAfterScrollingToTheEndShowCells_data() {
        QTest::addColumn<bool>("columns");
        QTest::newRow("504 channels, then 9") << true;
        QTest::newRow("1000 steps, then one more than the view holds") << false;
    }
    void fewerColumnsOrStepsAfterScrollingToTheEndShowCells() {
        QFETCH(bool, columns);
        StepGrid* grid = f_.grid();
        QHeaderView& header = columns ? *grid->horizontalHeader() : *grid->verticalHeader();
        const int room = columns ? grid->viewport()->width() : grid->viewport()->height();
        setCount(columns ? "LabeledEdit2" : "LabeledEdit1", columns ? "504" : "1000");
        QVERIFY(f_.focusCell(kFirstChannelCol, 1));
        QTest::keyClick(f_.editor(), Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY(header.offset() > 0);
        const int rows = room / StepGrid::kRowHeight + 1;
        setCount(columns ? "LabeledEdit2" : "LabeledEdit1",
                 columns ? "9" : std::to_string(rows).c_str());
        QApplication::processEvents();
        QVERIFY2(header.length() > room, "the shrunk table is larger than the view");
        QVERIFY(showsCellsOnly(header, room));
        QCOMPARE(columns ? grid->columnAt(0) : grid->rowAt(0), 0);
        // The hold time of step 1 is where it shows: a click on it lands in it.
        f_.click(kHoldCol, 1);
        QTRY_VERIFY(f_.editor());
        QCOMPARE(grid->currentIndex(), f_.form->model().index(0, 0));
    }
};

QTEST_MAIN(ShrunkViewTest)
#include "grid_view_test.moc"
