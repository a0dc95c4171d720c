#pragma once
// The output pieces of the report page: the table of a grid report's answer, searched and
// paged on the client, and the saving of an exported file through the save dialog.

#include "core/endpoints/reports_api.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QToolButton;

namespace zorvane {

class AdaptiveDataTable;

// The rows of a grid report: a title line with the number of matching rows and a search box,
// the server's notice when it cut the rows, the table and a pager. Searching and paging never
// ask the server again.
class ReportGridTable : public QWidget {
    Q_OBJECT
public:
    static inline const QString kNoRows = QStringLiteral("No data available in table");
    static inline const QString kTruncated = QStringLiteral("Only the first rows are shown. Narrow the criteria.");

    ReportGridTable(GridReportResult result, int pageSize, QWidget* parent = nullptr);

    // The indexes, in order, of the rows that hold the trimmed search text in any cell,
    // without regard to case; every row for an empty text.
    static QList<int> matches(const GridReportResult& result, const QString& query);

    int page() const { return page_; }
    int pageCount() const;
    QLineEdit* searchBox() const { return search_; }
    QLabel* titleLine() const { return title_; }
    QLabel* truncatedNotice() const { return truncated_; }
    QLabel* emptyLine() const { return empty_; }
    QLabel* pageLine() const { return pageText_; }
    QWidget* pager() const { return pager_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    AdaptiveDataTable* table() const { return table_; }

private:
    void redraw();

    GridReportResult result_;
    int pageSize_;
    int page_ = 0;
    QList<int> matches_;
    QLabel* title_;
    QLineEdit* search_;
    QLabel* truncated_ = nullptr;
    AdaptiveDataTable* table_;
    QLabel* empty_;
    QWidget* pager_;
    QToolButton* previous_;
    QLabel* pageText_;
    QToolButton* next_;
};

// Offers the save dialog with `fileName` and writes the bytes where the user says; then
// "Saved to <path>", or the error snack "Could not save the file."; a cancel shows nothing.
// Snacks only while `screen` is still open.
QCoro::Task<void> saveReportFile(QWidget* screen, QByteArray bytes, QString fileName);

}  // namespace zorvane
