/*
 * Compares, pixel by pixel in images of equal size, what CellPainter and FixedSizeHeader draw with
 * what the style draws for the same cell or header. CellPainter::paint() returns whether it
 * painted, and false leaves the cell to the style. The grid line test reads pixels from a shown
 * form instead.
 */
#include "app/grid/cell_painter.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include "app/grid/fixed_size_header.h"
#include "form_fixture.h"

// The kept layouts paint a cell exactly as the style does.
class CellPainterTest : public QObject {
    Q_OBJECT

private:
    static constexpr QSize kCell{63, 23};

    static QImage painted(const QTableView& view, const QStyleOptionViewItem& option,
                          const QModelIndex& index, bool kept, CellPainter& cells) {
        QImage image(kCell, QImage::Format_ARGB32_Premultiplied);
        // Both images start from the base colour; if the kept path declines the cell, the warning
        // shows why the images then differ.
        image.fill(view.palette().color(QPalette::Base));
        QPainter painter(&image);
        QStyledItemDelegate style;
        if (!kept) {
            style.paint(&painter, option, index);
        } else if (!cells.paint(&painter, option, option.rect, index)) {
            qWarning("left to the style");
        }
        return image;
    }

private slots:
    void keptLayoutsPaintLikeTheStyle_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("state");
        const int active = int(QStyle::State_Enabled | QStyle::State_Active);
        // The rows cover a plain cell, tinted backgrounds, a negative number, selection in an
        // active and in an inactive window, and a label's text.
        QTest::newRow("plain") << "0" << QColor() << active;
        QTest::newRow("tinted") << "255" << QColor(255, 170, 50) << active;
        QTest::newRow("negative") << "-5" << QColor(255, 200, 120) << active;
        QTest::newRow("selected") << "12" << QColor(255, 170, 50)
                                  << int(active | QStyle::State_Selected);
        QTest::newRow("selected, window inactive")
            << "65535" << QColor() << int(QStyle::State_Enabled | QStyle::State_Selected);
        QTest::newRow("label") << "Kanal 17" << QColor() << active;
    }
    void keptLayoutsPaintLikeTheStyle() {
        QFETCH(QString, text);
        QFETCH(QColor, background);
        QFETCH(int, state);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), text, Qt::DisplayRole);
        if (background.isValid())
            model.setData(model.index(0, 0), QBrush(background), Qt::BackgroundRole);
        QTableView view;
        view.setModel(&model);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        option.rect = QRect(QPoint(0, 0), kCell);
        option.state = QStyle::State(state);
        // Left alignment, vertical centring and selection over the whole cell go into the one
        // option that both painters get.
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.showDecorationSelected = true;
        CellPainter cells;
        const QModelIndex index = model.index(0, 0);
        const QImage expected = painted(view, option, index, false, cells);
        // The same CellPainter paints twice, so a layout kept from the first paint must give the
        // same pixels again.
        QCOMPARE(painted(view, option, index, true, cells), expected);
        QCOMPARE(painted(view, option, index, true, cells), expected);
    }

    void keptHeaderSectionsLookLikeTheStyles() {
        QStandardItemModel model(2, 4);
        model.setHorizontalHeaderLabels({"Haltezeit", "Dimmzeit", "Kanal 1", "Kanal 2"});
        QTableView plain;
        QTableView kept;
        // Only the header differs between the two views; both get the same model, size and header
        // height.
        kept.setHorizontalHeader(new FixedSizeHeader(Qt::Horizontal, &kept));
        for (QTableView* view : {&plain, &kept}) {
            view->setModel(&model);
            view->resize(400, 120);
            view->horizontalHeader()->setFixedHeight(24);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
        }
        const QImage expected = plain.horizontalHeader()->viewport()->grab().toImage();
        // Grabbing twice checks the header's second paint as well.
        QCOMPARE(kept.horizontalHeader()->viewport()->grab().toImage(), expected);
        QCOMPARE(kept.horizontalHeader()->viewport()->grab().toImage(), expected);
        // After a label changes, the kept header must follow: it matches the style's new picture
        // and differs from the old one.
        model.setHorizontalHeaderLabels({"Haltezeit", "Dimmzeit", "Kanal 9", "Kanal 2"});
        QCOMPARE(kept.horizontalHeader()->viewport()->grab().toImage(),
                 plain.horizontalHeader()->viewport()->grab().toImage());
        QVERIFY(kept.horizontalHeader()->viewport()->grab().toImage() != expected);
        // The header's size hint keeps the fixed height set above.
        QCOMPARE(kept.horizontalHeader()->sizeHint().height(), 24);
    }

    // The cells draw the grid's lines: the last pixel column and row of every cell.
    void gridLinesBetweenAllCells() {
        FormFixture f;
        f.create();
        MainWindow& form = f.shown();
        child<SpinControl>(form, "UpDown2")->setPosition(3);
        StepGrid* grid = child<StepGrid>(form, "StringGrid1");
        const QImage picture = grid->viewport()->grab().toImage();
        QStyleOptionViewItem option;
        option.initFrom(grid);
        // The expected colour is the style's grid line colour for this grid.
        const QColor line = QColor::fromRgba(
            QRgb(grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid)));
        // For each of columns 0 to 4 and rows 0 to 3, the last pixel column and the last pixel row
        // must be line colour, and a point just inside the top right corner must not be.
        for (int col = 0; col < 5; ++col) {
            for (int row = 0; row < 4; ++row) {
                const QPoint corner(grid->columnViewportPosition(col),
                                    grid->rowViewportPosition(row));
                const QPoint inside = corner + QPoint(StepGrid::kColumnWidth - 4, 2);
                QCOMPARE(picture.pixelColor(corner + QPoint(StepGrid::kColumnWidth - 1, 5)), line);
                QCOMPARE(picture.pixelColor(corner + QPoint(20, StepGrid::kRowHeight - 1)), line);
                QVERIFY(picture.pixelColor(inside) != line);
            }
        }
        f.destroy();
    }

    void leavesTheFocusedCellAndLongTextToTheStyle() {
        QStandardItemModel model(2, 1);
        model.setData(model.index(0, 0), "7", Qt::DisplayRole);
        model.setData(model.index(1, 0), QString(40, QChar('8')), Qt::DisplayRole);
        QTableView view;
        view.setModel(&model);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = QRect(QPoint(0, 0), kCell);
        option.state = QStyle::State_Enabled | QStyle::State_HasFocus;
        QImage image(kCell, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        CellPainter cells;
        // paint() returns false for a focused cell, and true for the same cell once the focus
        // state is gone.
        QVERIFY(!cells.paint(&painter, option, option.rect, model.index(0, 0)));
        option.state = QStyle::State_Enabled;
        QVERIFY(cells.paint(&painter, option, option.rect, model.index(0, 0)));
        // Forty characters in a cell 63 pixels wide are also left to the style.
        QVERIFY(!cells.paint(&painter, option, option.rect, model.index(1, 0)));
    }
};

// The .moc include supplies the meta-object code of the Q_OBJECT class declared in this file.
QTEST_MAIN(CellPainterTest)
#include "cell_painter_test.moc"
