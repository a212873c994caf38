/*
 * Tests kit::ReportList, a list of text cells with one-based rows and columns, held by the list
 * and shown through a child QTreeView. Writes and reads go through the list's own calls, and
 * positions outside it read as empty and ignore writes. The view's model is reached through
 * findChild to check what is actually shown: appended rows reach it only later, so those checks
 * wait with QTRY_COMPARE, while clearing the rows empties it at once.
 */
#include "kit/report_list.h"
#include "kit/text.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTreeView>
#include <QtTest>

using kit::gbk;

class TestReportList : public QObject {
    Q_OBJECT

private:
    static QAbstractItemModel *modelOf(kit::ReportList &list)
    {
        // Takes the model of the first item view found among the list's children, which is what
        // the tests treat as shown on screen.
        return list.findChild<QAbstractItemView *>()->model();
    }

    static void addTwoColumns(kit::ReportList &list)
    {
        // Column numbers are one-based in the list but zero-based in the header and model, so
        // column 1 is section 0.
        list.insertListColumn(1, 50, gbk("序号"));
        list.insertListColumn(2, 135, gbk("手机号码"));
    }

private slots:
    void columnsShowTitlesAndWidths()
    {
        kit::ReportList list;
        addTwoColumns(list);

        QCOMPARE(list.listColumnCount(), 2);
        QCOMPARE(list.listColumnTitle(1), gbk("序号"));
        QCOMPARE(list.listColumnTitle(2), gbk("手机号码"));
        QCOMPARE(list.listColumnWidth(1), 50);
        QCOMPARE(list.listColumnWidth(2), 135);
        // A column past the end gives an empty title rather than an error.
        QCOMPARE(list.listColumnTitle(3), std::string());

        auto *view = list.findChild<QTreeView *>();
        QCOMPARE(view->header()->sectionSize(0), 50);
        QCOMPARE(view->header()->sectionSize(1), 135);
        QCOMPARE(
            view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("手机号码"));
    }

    void columnInsertedInFrontShiftsCells()
    {
        kit::ReportList list;
        list.insertListColumn(1, 40, "b");
        int row = list.appendListRow();
        list.setListCellText(row, 1, "cell");

        // Inserting at position 1 moves the existing column and its cells to position 2; the new
        // column starts with empty cells.
        list.insertListColumn(1, 30, "a");

        QCOMPARE(list.listColumnTitle(1), std::string("a"));
        QCOMPARE(list.listColumnTitle(2), std::string("b"));
        QCOMPARE(list.listColumnWidth(1), 30);
        QCOMPARE(list.listColumnWidth(2), 40);
        QCOMPARE(list.listCellText(row, 1), std::string());
        QCOMPARE(list.listCellText(row, 2), std::string("cell"));
    }

    void rowsAreNumberedFromOneAndExactAtOnce()
    {
        kit::ReportList list;
        addTwoColumns(list);

        for (int i = 1; i <= 3; ++i) {
            // appendListRow returns the new row's one-based number at once, before the view has
            // caught up.
            QCOMPARE(list.appendListRow(), i);
            list.setListCellText(i, 1, std::to_string(i));
            list.setListCellText(i, 2, "1380013800" + std::to_string(i));
        }

        QCOMPARE(list.listRowCount(), 3);
        QCOMPARE(list.listCellText(1, 1), std::string("1"));
        QCOMPARE(list.listCellText(3, 2), std::string("13800138003"));
    }

    void cellsOutsideTheListAreEmpty_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("row 0") << 0 << 1;
        QTest::newRow("row past the end") << 3 << 1;
        QTest::newRow("column 0") << 1 << 0;
        QTest::newRow("column past the end") << 1 << 3;
        QTest::newRow("negative") << -1 << -1;
    }

    void cellsOutsideTheListAreEmpty()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        kit::ReportList list;
        addTwoColumns(list);
        for (int i = 1; i <= 2; ++i) {
            list.appendListRow();
            list.setListCellText(i, 1, "x");
            list.setListCellText(i, 2, "y");
        }

        // With two rows and two columns, any write outside 1..2 for either is ignored: no cell
        // changes and no row is added.
        list.setListCellText(row, column, "ignored");

        QCOMPARE(list.listCellText(row, column), std::string());
        QCOMPARE(list.listRowCount(), 2);
        QCOMPARE(list.listCellText(1, 1) + list.listCellText(2, 2), std::string("xy"));
    }

    void viewCatchesUpInBatches()
    {
        kit::ReportList list;
        addTwoColumns(list);
        list.show();
        QAbstractItemModel *model = modelOf(list);

        for (int i = 1; i <= 500; ++i) {
            int row = list.appendListRow();
            list.setListCellText(row, 1, std::to_string(i));
            list.setListCellText(row, 2, gbk("号码") + std::to_string(i));
        }
        // Right after 500 appends the model still has no rows; they arrive later from the event
        // loop, which QTRY_COMPARE keeps running until all 500 are there.
        QCOMPARE(model->rowCount(), 0);

        QTRY_COMPARE(model->rowCount(), 500);
        QCOMPARE(model->data(model->index(499, 0)).toString(), QStringLiteral("500"));
        QCOMPARE(model->data(model->index(499, 1)).toString(), QStringLiteral("号码500"));
    }

    void cellWrittenAfterTheViewCaughtUpIsShown()
    {
        kit::ReportList list;
        addTwoColumns(list);
        QAbstractItemModel *model = modelOf(list);
        list.appendListRow();
        QTRY_COMPARE(model->rowCount(), 1);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        // Once the row is in the model, a cell write updates it directly and emits exactly one
        // dataChanged.
        list.setListCellText(1, 2, gbk("电信"));

        QCOMPARE(changed.count(), 1);
        QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("电信"));
    }

    void deleteAllEmptiesListAndViewAtOnce()
    {
        kit::ReportList list;
        addTwoColumns(list);
        QAbstractItemModel *model = modelOf(list);
        for (int i = 0; i < 10; ++i)
            list.appendListRow();
        QTRY_COMPARE(model->rowCount(), 10);
        list.appendListRow(); // still pending when the rows go

        // Clearing also drops the pending row, keeps both columns, and restarts row numbering at
        // 1.
        list.deleteAllListRows();

        QCOMPARE(list.listRowCount(), 0);
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(list.listColumnCount(), 2);
        QCOMPARE(list.appendListRow(), 1);
        QCOMPARE(list.listCellText(1, 1), std::string());
        QTRY_COMPARE(model->rowCount(), 1);
    }
};

QTEST_MAIN(TestReportList)
#include "tst_report_list.moc"
