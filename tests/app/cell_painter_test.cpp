#include "cell_painter.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

// The kept layouts paint a cell exactly as the style does.
class CellPainterTest : public QObject {
    Q_OBJECT

private:
    static constexpr QSize kCell{63, 23};

    static QImage painted(const QTableView& view, const QStyleOptionViewItem& option,
                          const QModelIndex& index, bool kept, CellPainter& cells) {
        QImage image(kCell, QImage::Format_ARGB32_Premultiplied);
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
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.showDecorationSelected = true;
        CellPainter cells;
        const QModelIndex index = model.index(0, 0);
        const QImage expected = painted(view, option, index, false, cells);
        QCOMPARE(painted(view, option, index, true, cells), expected);
        QCOMPARE(painted(view, option, index, true, cells), expected);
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
        QVERIFY(!cells.paint(&painter, option, option.rect, model.index(0, 0)));
        option.state = QStyle::State_Enabled;
        QVERIFY(cells.paint(&painter, option, option.rect, model.index(0, 0)));
        QVERIFY(!cells.paint(&painter, option, option.rect, model.index(1, 0)));
    }
};

QTEST_MAIN(CellPainterTest)
#include "cell_painter_test.moc"
