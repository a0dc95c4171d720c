#pragma once
// The screen at "/fees/extra": one amount of one fee type for each ticked fee slip of a class
// and month (a discount or a fine), sent in one request that the server applies to the slips.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class CampusClassPicker;
class ChoiceFailure;
class GridTable;
class MonthField;
class PickDropdown;
class RecordEditor;
class SearchButton;
struct TableCell;

class ExtraFeeScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExtraFeeScreen(QWidget* parent = nullptr);

    const std::optional<JsonRows>& rows() const { return rows_; }
    // The ticked row positions, in the order they were ticked.
    const QList<int>& selected() const { return selected_; }
    bool isBusy() const;
    CampusClassPicker* picker() const { return picker_; }
    // The table of the slips searched; none before the first Search.
    GridTable* table() const;

protected:
    void start();

private:
    // The month, campus and class, fee type and amount; the slips found with their amounts.
    QWidget* criteriaForm();
    QWidget* studentList();
    // The charge of the slips ticked, and how a lost answer is told from the slips.
    RecordEditorOptions editorOptions();
    struct Line {
        QString amount;  // as typed
        std::optional<QString> error;
        QPointer<AppTextField> field;
    };

    // The criteria of the rows listed.
    struct Listed {
        qint64 campus = 0;
        qint64 classId = 0;
        QString month;
    };

    QCoro::Task<void> loadTypes();
    void search();
    // The slips of the criteria searched have come: a new search's start at its amount; the
    // same search read again keeps the amounts and ticks with their slips.
    void listed(JsonRows rows, int search);
    void listRows(JsonRows rows, const QString& start);
    Json body() const;
    FieldErrors refusal();
    void showErrors(const FieldErrors& errors);
    void tick(int index, bool on);
    void tickAll(bool on);
    // The save and the selection of the rows listed; the list builds their cells.
    void showRows();
    std::vector<TableCell> rowCells(int index);
    // Drops the rows of the last search with their amounts and ticks.
    void clearRows();
    // The amount cell of a row as its line stands, and the row shown again with it.
    TableCell amountCell(int index);
    void amountEdited(int index, const QString& text);
    void showLine(int index);
    static constexpr int kAmountColumn = 4;

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    QDate month_;
    std::optional<qint64> campus_;
    std::optional<qint64> class_;
    std::optional<qint64> feeType_;
    std::optional<JsonRows> rows_;
    QList<Line> lines_;
    QList<int> selected_;
    // What the list reads: the criteria of the last Search.
    std::shared_ptr<Listed> asked_;
    // Searches pressed, and the one whose slips are on screen.
    int searches_ = 0;
    int shownSearch_ = 0;
    // The amount each slip of the last Search starts at.
    QString start_;
    std::shared_ptr<RecordListHandle> list_;

    MonthField* monthField_;
    QVBoxLayout* pickerHolder_;
    CampusClassPicker* picker_ = nullptr;
    PickDropdown* typeDrop_;
    ChoiceFailure* typesFailure_;
    AppTextField* defaultAmount_;
    SearchButton* search_;
    QLabel* prompt_;
    QWidget* listHolder_;
    QPushButton* save_;
    RecordEditor* editor_;
};

}  // namespace zorvane
