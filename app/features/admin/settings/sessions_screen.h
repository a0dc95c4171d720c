#pragma once
// The page at "/settings/sessions": adds the school's academic sessions (financial years)
// and makes one of them the current one.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zorvane {

class LoadSign;
class DateBox;
class GridTable;

// "01-04-2024": day and month by two digits and the year, joined by "-"; "" without a date.
QString sessionDateText(const Json& value);

class SessionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SessionsScreen(QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    const std::optional<JsonRows>& rows() const { return rows_; }
    const FieldErrors& errors() const { return errors_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    // Reads the sessions again after a save whose answer was lost (see guarded).
    std::function<QCoro::Task<void>()> recheck();
    QCoro::Task<void> save();
    QCoro::Task<void> makeCurrent(Json row);
    void setBusy(bool busy);
    void showForm();
    void showRows();
    void showErrors(const FieldErrors& errors);

    std::optional<AdminApi> api_;
    RequestSerial serial_;
    bool started_ = false;
    std::optional<JsonRows> rows_;
    QDate from_;
    QDate to_;
    bool current_ = false;
    bool busy_ = false;
    FieldErrors errors_;
    QSet<qint64> changing_;  // sessions whose change to current is on its way

    QLabel* error_;
    DateBox* fromBox_;
    DateBox* toBox_;
    QCheckBox* currentBox_;
    QLabel* fieldError_;
    QPushButton* save_;
    LoadSign* loading_;
    GridTable* table_;
};

}  // namespace zorvane
