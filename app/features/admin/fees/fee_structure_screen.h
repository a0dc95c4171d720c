#pragma once
// The fee structure of one class of one campus at "/fees" and "/fees/structure": its name and
// one amount per fee type, typed over in the table and saved whole.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QList>
#include <QSet>
#include <QWidget>
#include <qcoro/qcorotask.h>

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
class TextController;
class UnsavedEdits;

// An amount as the table shows it to be typed over: without thousands separators, two
// decimals only when it is not whole ("1500", "12.50", "0").
QString structureAmountText(double amount);

// A typed amount: "," removed, trimmed, read as a number; empty or unreadable gives 0.
double structureAmount(const QString& text);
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
    bool isLoaded() const { return loaded_; }
    bool isBusy() const { return busy_; }
    const QList<Line>& lines() const { return lines_; }
    CampusClassPicker* picker() const { return picker_; }
    GridTable* table() const { return table_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void makePicker();
    void pickerChanged(std::optional<qint64> campusId, std::optional<qint64> classId);
    QCoro::Task<void> confirmPick(std::optional<qint64> campusId, std::optional<qint64> classId);
    void showPick(std::optional<qint64> campusId, std::optional<qint64> classId);
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    void go(const QString& location);
    void setBusy(bool busy);
    void showErrors();
    void showTable();
    void showLoadFailure(const QString& failure);
    // The body a save sends: the campus, class, name and one amount per fee type.
    Json body() const;
    // After a save whose answer was lost: the structure read again; when it holds what was
    // sent it shows as saved, otherwise what was typed stays.
    QCoro::Task<void> recheckSave(Json sent);

    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial serial_;
    std::optional<qint64> campus_;
    std::optional<qint64> class_;
    bool busy_ = false;
    bool loaded_ = false;
    FieldErrors errors_;
    QList<Line> lines_;
    std::map<qint64, TextController*> amounts_;
    QSet<qint64> refused_;  // fee types whose typed amount is not a number
    // The structure as a save would have sent it right after loading it.
    Json loadedBody_ = Json::object();

    QVBoxLayout* pickerHolder_;
    CampusClassPicker* picker_ = nullptr;
    AppTextField* name_;
    FieldErrorText* classError_;
    QPushButton* save_;
    QLabel* choose_;
    LoadSign* loading_;
    GridTable* table_;
    UnsavedEdits* edits_ = nullptr;
};

}  // namespace zorvane
