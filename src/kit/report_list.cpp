/*
 * Holds the report list's rows as strings in a table model and shows them in a flat, read-only
 * QTreeView. Appended rows go straight into the model's store, so counts and cells read back at
 * once. The view is told of them only by flush, driven by a single-shot 16 ms timer, so a burst of
 * appends becomes one row insertion. Public column and row numbers count from 1 and are turned
 * into the model's 0-based indices. Column widths follow header resizes, and deleteAllListRows
 * stops any pending flush before resetting the model.
 */
#include "kit/report_list.h"

#include "kit/text.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

#include <vector>

namespace kit {

namespace {

// The list's rows and columns. rowCount() is what the view has been told so far; the store may
// hold more rows until the next flush.
class ReportModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    struct Column {
        std::string title;
        int width = 0;
    };

    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;
    // Rows 0 to shownRows-1 are known to the view, and shownRows never exceeds rows.size(): rows
    // only grow until clear resets both.
    int shownRows = 0;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : shownRows;
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(columns.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // The view asks only for rows below shownRows, and those exist in the store.
        const auto &row = rows[static_cast<size_t>(index.row())];
        size_t column = static_cast<size_t>(index.column());
        // A row shorter than the column list shows an empty cell.
        return column < row.size() ? toQString(row[column]) : QString();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
            || section >= columnCount())
            return {};
        return toQString(columns[static_cast<size_t>(section)].title);
    }

    void insertColumn(int index, int width, const std::string &title)
    {
        beginInsertColumns({}, index, index);
        columns.insert(columns.begin() + index, Column{title, width});
        for (auto &row : rows) {
            // A row too short to reach the insert position is left as it is; data and listCellText
            // treat the cells it lacks as empty.
            if (row.size() >= static_cast<size_t>(index))
                row.insert(row.begin() + index, std::string());
        }
        endInsertColumns();
    }

    void flush()
    {
        int stored = static_cast<int>(rows.size());
        if (stored <= shownRows)
            return;
        // Example: with 3 rows shown and 5 stored, the view is told of rows 3 to 4 in one
        // insertion.
        beginInsertRows({}, shownRows, stored - 1);
        shownRows = stored;
        endInsertRows();
    }

    void clear()
    {
        beginResetModel();
        rows.clear();
        shownRows = 0;
        endResetModel();
    }

    void setCell(int row, int column, const std::string &text)
    {
        auto &cells = rows[static_cast<size_t>(row)];
        // A short row is first grown to the full column count; the caller's bounds check keeps
        // column below columns.size().
        if (cells.size() <= static_cast<size_t>(column))
            cells.resize(columns.size());
        cells[static_cast<size_t>(column)] = text;
        // A row not yet flushed needs no signal, because the view reads its cells when flush
        // announces it.
        if (row < shownRows) {
            QModelIndex at = index(row, column);
            emit dataChanged(at, at, {Qt::DisplayRole});
        }
    }
};

} // namespace

class ReportList::Private {
public:
    ReportModel *model = nullptr;
    QTreeView *view = nullptr;
    QTimer *flushTimer = nullptr;
};

ReportList::ReportList(QWidget *parent)
    : QWidget(parent)
    , d(new Private)
{
    d->model = new ReportModel(this);
    d->view = new QTreeView(this);
    d->view->setRootIsDecorated(false);
    d->view->setItemsExpandable(false);
    d->view->setUniformRowHeights(true);
    d->view->setAllColumnsShowFocus(true);
    d->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->view->header()->setStretchLastSection(false);
    d->view->header()->setSectionResizeMode(QHeaderView::Interactive);
    d->view->setModel(d->model);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->view);

    d->flushTimer = new QTimer(this);
    d->flushTimer->setSingleShot(true);
    d->flushTimer->setInterval(16);
    d->flushTimer->setTimerType(Qt::PreciseTimer);
    // appendListRow starts the timer only when it is idle, so the first append of a burst sets
    // when the view catches up.
    connect(d->flushTimer, &QTimer::timeout, d->model, &ReportModel::flush);

    // Keeps the stored width in step with the user dragging a header section, so listColumnWidth
    // reports the width shown.
    connect(d->view->header(), &QHeaderView::sectionResized, this,
        [this](int section, int, int newSize) {
            if (section >= 0 && section < listColumnCount())
                d->model->columns[static_cast<size_t>(section)].width = newSize;
        });
}

ReportList::~ReportList()
{
    delete d;
}

void ReportList::insertListColumn(int position, int width, const std::string &title)
{
    int count = listColumnCount();
    // Position 1 inserts first; 0, a negative position or one past the end appends. Example: with
    // 2 columns, position 3 or 7 gives index 2.
    int index = (position < 1 || position > count) ? count : position - 1;
    d->model->insertColumn(index, width, title);
    d->view->header()->resizeSection(index, width);
    // Also stored directly, so the width holds even if the header reports no change.
    d->model->columns[static_cast<size_t>(index)].width = width;
}

int ReportList::listColumnCount() const
{
    return static_cast<int>(d->model->columns.size());
}

std::string ReportList::listColumnTitle(int column) const
{
    if (column < 1 || column > listColumnCount())
        return {};
    return d->model->columns[static_cast<size_t>(column - 1)].title;
}

int ReportList::listColumnWidth(int column) const
{
    if (column < 1 || column > listColumnCount())
        return 0;
    return d->model->columns[static_cast<size_t>(column - 1)].width;
}

int ReportList::appendListRow()
{
    // The new row has one empty cell per column; the returned count is also the new row's 1-based
    // number.
    d->model->rows.emplace_back(d->model->columns.size());
    if (!d->flushTimer->isActive())
        d->flushTimer->start();
    return listRowCount();
}

void ReportList::setListCellText(int row, int column, const std::string &text)
{
    // Bounds use the stored rows, so a cell of a row the view has not yet been told of can still
    // be set.
    if (row < 1 || row > listRowCount() || column < 1 || column > listColumnCount())
        return;
    d->model->setCell(row - 1, column - 1, text);
}

std::string ReportList::listCellText(int row, int column) const
{
    if (row < 1 || row > listRowCount() || column < 1 || column > listColumnCount())
        return {};
    const auto &cells = d->model->rows[static_cast<size_t>(row - 1)];
    size_t index = static_cast<size_t>(column - 1);
    return index < cells.size() ? cells[index] : std::string();
}

int ReportList::listRowCount() const
{
    return static_cast<int>(d->model->rows.size());
}

void ReportList::deleteAllListRows()
{
    // Stopping the timer drops a pending flush, which would find nothing to announce after the
    // reset.
    d->flushTimer->stop();
    d->model->clear();
}

} // namespace kit
