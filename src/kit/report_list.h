// Report list: rows of text cells under titled columns. Rows live in the list's own store, so
// appending is O(1) and counts and cells are exact at once; the view learns of new rows at most
// once per screen frame, which keeps a message pump after every appended row cheap.
#pragma once

#include <QWidget>

#include <string>

namespace kit {

class ReportList : public QWidget {
    Q_OBJECT
public:
    explicit ReportList(QWidget *parent = nullptr);
    ~ReportList() override;

    // Column and row numbers count from 1.
    void insertListColumn(int position, int width, const std::string &title);
    int listColumnCount() const;
    std::string listColumnTitle(int column) const;
    int listColumnWidth(int column) const;

    // Appends an empty row at the end and returns its number.
    int appendListRow();
    void setListCellText(int row, int column, const std::string &text);
    // Empty text for a row or column that does not exist.
    std::string listCellText(int row, int column) const;
    int listRowCount() const;
    void deleteAllListRows();

private:
    class Private;
    Private *d;
};

} // namespace kit
