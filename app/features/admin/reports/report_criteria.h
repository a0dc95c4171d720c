#pragma once
// The criteria of a report: one field per filter of the report, their starting values, the
// choices loaded from the server, which fields are enabled, and the required check run before
// a search. Values are kept as the texts the server reads ("dd/MM/yyyy", "MMMM yyyy",
// "HH:mm", "true"/"false", "-1" for all).

#include "core/endpoints/admin_api.h"
#include "core/endpoints/reports_api.h"
#include "shared/admin_ui/page_start.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace zorvane {
class ChoiceFailure;
}
class QPushButton;

namespace zorvane {

class FormFieldFrame;

// Filter name to value text, none for a value never set.
using ReportValues = QMap<QString, std::optional<QString>>;
// Filter name to the message shown under its field.
using ReportFieldErrors = QMap<QString, QString>;

// The starting value of a filter at `now`.
std::optional<QString> reportDefault(const ReportFilterInfo& filter, const QDateTime& now);
// Whether the filter's field may be changed: no `enabledBy`, or the named filter's value is
// exactly "true", or for "name:value" equals the value without regard to case.
bool reportEnabled(const ReportFilterInfo& filter, const ReportValues& values);
// The message of every enabled, required field left blank ("<label> is required."), skipping
// local, "bool" and "radio" filters; and "Enter a number" for a number field whose text does
// not read as one. Empty: the criteria may be sent. An export sends the criteria unchecked
// but for the numbers (`numbersOnly`): a number that is not one is never sent.
ReportFieldErrors validateReport(const ReportInfo& report, const ReportValues& values, bool numbersOnly = false);

// The English month and year of a "month" value, e.g. "March 2025".
QString reportMonthText(QDate date);

class ReportCriteriaForm : public QWidget {
    Q_OBJECT
public:
    // `values` and `errors` belong to the owner and outlive the form; the form fills in the
    // starting values at once and writes every change into `values`, then calls `onChanged`.
    ReportCriteriaForm(AdminApi api, ReportInfo report, ReportValues* values, qint64 campusId,
                       const ReportFieldErrors* errors, std::function<void()> onChanged, QWidget* parent = nullptr);
    ~ReportCriteriaForm() override;

    // The page's campus moved: lookups bound to it load again.
    void setCampusId(qint64 campusId);
    // Shows the values and errors as they are now.
    void refresh();
    // Stores a value as a user's choice does, redraws and tells the owner.
    void setValue(const QString& name, std::optional<QString> value);

    // The field of a filter (its object name is the filter's name), or nullptr.
    FormFieldFrame* field(const QString& name) const;
    // The failure of the lists request or of a look-up, shown above the fields with "Try
    // again", which reads what failed again.
    QLabel* errorLine() const;
    ChoiceFailure* failureLine() const { return failure_; }

protected:
    void start();

private:
    struct Field;

    void build();
    // A filter's field by its kind, held in its frame: a choice (a look-up list, with its busy
    // line), radio buttons, a tick, or a line of text (with a picker for dates, months and
    // times).
    void holdChoice(Field* f, const QString& label);
    void holdRadios(Field* f, const QString& label);
    void holdTick(Field* f);
    void holdText(Field* f, const QString& label);
    void refreshField(Field& field);
    // The combo of `field` offers these choices, `value` chosen (none or not among them: none).
    void showChoices(Field& field, QStringList texts, QStringList values, const std::optional<QString>& value);
    QCoro::Task<void> loadLists();
    QCoro::Task<void> loadLookup(Field* field);
    void readFailedAgain();
    // Keeps the line above the fields to what still fails, if anything.
    void sayWhatStillFails();
    void openPicker(Field& field);
    std::optional<qint64> effectiveCampus() const;
    std::optional<qint64> classId() const;

    AdminApi api_;
    ReportInfo report_;
    ReportValues* values_;
    qint64 campusId_;
    const ReportFieldErrors* errors_;
    std::function<void()> onChanged_;
    std::optional<ReportLists> lists_;
    ChoiceFailure* failure_ = nullptr;
    bool listsFailed_ = false;
    std::vector<std::unique_ptr<Field>> fields_;
    PageStart pageStart_{this, [this] { start(); }};
};

// Twelve month chips under a row that steps through the years; answers the first day of the
// chosen month in the year shown. Opened with open().
class ReportMonthDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportMonthDialog(QDate initial, QWidget* parent = nullptr);

    int year() const { return year_; }
    QDate chosen() const { return chosen_; }
    QLabel* yearLabel() const { return yearLabel_; }
    QPushButton* previousYear() const { return previous_; }
    QPushButton* nextYear() const { return next_; }
    // "Jan" to "Dec".
    QList<QPushButton*> chips() const { return chips_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void showYear();

    QDate initial_;
    int year_;
    QDate chosen_;
    QLabel* yearLabel_;
    QPushButton* previous_;
    QPushButton* next_;
    QList<QPushButton*> chips_;
    QPushButton* cancel_;
};

}  // namespace zorvane
