#pragma once
// The fee structure of one class of one campus at "/fees" and "/fees/structure": its name and
// one amount per fee type, typed over in the table and saved whole.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/models/money.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/table_cells.h"

#include <QList>
#include <QSet>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class CampusClassPicker;
class FieldErrorText;
class GridTable;
class LoadSign;
class RecordEditor;

// An amount as the table shows it to be typed over: without thousands separators, two
// decimals only when it is not whole ("1500", "12.50", "0").
QString structureAmountText(Money amount);

// A typed amount as it is sent: empty or unreadable gives 0.
Json structureAmount(const QString& text);
// Whether a typed amount may be sent: empty, or an amount once the "," are removed (finite,
// and within what money can be).
bool structureAmountReads(const QString& text);

class FeeStructureScreen : public QWidget {
    Q_OBJECT
public:
    struct Line {
        qint64 feeTypeId = 0;
        QString typeName;
    };

    FeeStructureScreen(std::optional<qint64> campusId, std::optional<qint64> classId, QWidget* parent = nullptr);

    std::optional<qint64> campus() const { return campus_; }
    std::optional<qint64> classId() const { return class_; }
    bool isLoaded() const;
    bool isBusy() const;
    const QList<Line>& lines() const { return lines_; }
    CampusClassPicker* picker() const { return picker_; }
    GridTable* table() const { return table_; }

protected:
    void start();

private:
    void makePicker();
    void pickerChanged(std::optional<qint64> campusId, std::optional<qint64> classId);
    QCoro::Task<void> confirmPick(std::optional<qint64> campusId, std::optional<qint64> classId);
    void showPick(std::optional<qint64> campusId, std::optional<qint64> classId);
    // Reads the chosen class's structure and answers how to show it.
    QCoro::Task<std::function<void()>> load();
    void save();
    void go(const QString& location);
    void showErrors(const FieldErrors& errors);
    void showTable();
    // A fee type's amount as typed, with "Enter a number" under it when it was refused.
    TableCell amountCell(int index);
    // The body a save sends: the campus, class, name and one amount per fee type.
    Json body() const;
    // The amounts as typed (text that reads as no number counts as unsaved too).
    Json typed() const;
    FieldErrors refusal() const;

    PageApi api_;
    std::optional<qint64> campus_;
    std::optional<qint64> class_;
    FieldErrors errors_;
    QList<Line> lines_;
    std::map<qint64, QString> amounts_;  // as typed, by fee type
    QSet<qint64> refused_;  // fee types whose typed amount is not a number

    QVBoxLayout* pickerHolder_;
    CampusClassPicker* picker_ = nullptr;
    AppTextField* name_;
    FieldErrorText* classError_;
    QPushButton* save_;
    QLabel* choose_;
    LoadSign* loading_;
    GridTable* table_;
    RecordEditor* editor_ = nullptr;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
