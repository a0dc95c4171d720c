#pragma once
// The salary packages: the register at "/hr/packages" (search, edit, delete) and the form at
// "/hr/packages/new" and "/hr/packages/<id>/edit", which gives every pay head an amount and
// shows the package's total as it is typed.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/payroll/payroll_parts.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zorvane {

class AppTextField;
class GridTable;
class LoadBox;
class TextController;
class UnsavedEdits;

class SalaryPackageRegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit SalaryPackageRegisterScreen(QWidget* parent = nullptr);

    const std::optional<JsonRows>& rows() const { return rows_; }
    const QString& activeFilter() const { return active_; }

    // Where "Edit" leads for a package.
    static QString editLocation(qint64 id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> remove(Json row);
    void showList();

    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial serial_;
    // Search was pressed: the answer says how many packages it found.
    bool sayCount_ = false;
    TextController* name_;
    QString active_ = QStringLiteral("All");
    std::optional<JsonRows> rows_;
    std::optional<QString> loadError_;
    PayrollList list_;
};

// The amounts typed against the pay-head lines of a package.
struct PackageLines {
    JsonRows lines;
    QStringList amounts;  // one per line

    // Σ amount × sign over the amounts above 0 (an unreadable amount counts as 0); none when the
    // sum passes what money can be.
    std::optional<double> total() const;
    // "Enter a number" under "payHeads[<index>].amount" for each amount that is not empty and
    // does not read as a number once its "," are removed.
    FieldErrors refusal() const;
    // Every line, in order: {"payHeadId", "amount" as a real}.
    Json body() const;
};

// A pay head's "type" as the sign it stands for: 1 (addition) or -1 (deduction); none for
// anything else, which the package's load refuses as an unexpected answer.
std::optional<int> payHeadSign(const Json& type);

// The amount field's text for a line's amount: "0" for 0, else without separators.
QString packageAmountText(const Json& amount);

class SalaryPackageFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit SalaryPackageFormScreen(std::optional<qint64> id = std::nullopt, QWidget* parent = nullptr);

    std::optional<qint64> id() const { return id_; }
    const std::optional<JsonRows>& lines() const { return lines_; }
    bool isActive() const { return active_; }
    bool isSaving() const { return saving_; }
    std::optional<double> total() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    PackageLines typedLines() const;
    void setSaving(bool saving);
    void showErrors();
    void showLines();
    void rebuildTable();
    void showTotal();

    bool started_ = false;
    std::optional<qint64> id_;
    std::optional<AdminApi> api_;
    TextController* name_;
    TextController* narration_;
    bool active_ = true;
    bool saving_ = false;
    FieldErrors errors_;
    std::optional<JsonRows> lines_;
    // The package as a save would have sent it right after loading it.
    Json loadedBody_ = Json::object();
    QList<TextController*> amounts_;
    std::optional<QString> loadError_;

    AppTextField* nameField_;
    QCheckBox* activeBox_;
    QPushButton* save_;
    LoadBox* box_;
    QWidget* content_;
    QLabel* linesError_;
    GridTable* table_;
    AppTextField* totalField_;
    // The amount fields of the last table build, by line.
    QList<QPointer<AppTextField>> amountFields_;
    UnsavedEdits* edits_ = nullptr;
};

}  // namespace zorvane
