#pragma once
// Attendance one person at a time, by a typed or scanned registration number or staff code:
// each code goes to the server at once, its answer shows in a card and heads the running
// list of everything entered since the screen opened.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class ChoiceFailure;
class GridTable;
class PickDropdown;
class RecordEditor;
class SectionCard;

// The time of an answer as "hh:mm AM": the date-time's own clock, or UTC when it names a zone;
// "" when the text is no date-time with a date.
QString scanTimeText(const Json& value);

class ScanAttendanceScreen : public QWidget {
    Q_OBJECT
public:
    ScanAttendanceScreen(QString title, QString idLabel, bool staff, bool pickType, QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    PickDropdown* typeDrop() const { return typeDrop_; }
    AppTextField* codeField() const { return code_; }
    QPushButton* saveButton() const { return save_; }
    GridTable* table() const { return table_; }
    SectionCard* answerCard() const { return answerCard_; }
    const JsonRows& entries() const { return entries_; }

protected:
    void start();

private:
    // The campus (and type), the code with Save; the attendance entered so far.
    QWidget* criteriaCard();
    QWidget* attendanceCard();
    // A scan's send, each code a new record.
    RecordEditorOptions editorOptions();
    QCoro::Task<void> loadTypes();
    // A code's answer came: it heads the list and shows in the card.
    void answered(const Json& answer, const QString& code);
    void showAnswer();
    void showEntries();

    QString idLabel_;
    bool staff_;
    bool pickType_;
    PageApi api_;
    Criteria criteria_;
    qint64 type_ = 0;
    JsonRows entries_;
    std::optional<Json> last_;
    // The campus of the code sent last, whose day a save held after a lost answer reads.
    std::optional<qint64> sentCampus_;

    QVBoxLayout* pickerHolder_;
    CriteriaPicker* picker_ = nullptr;
    PickDropdown* typeDrop_ = nullptr;
    ChoiceFailure* typesFailure_ = nullptr;
    AppTextField* code_;
    QPushButton* save_;
    QVBoxLayout* answerHolder_;
    SectionCard* answerCard_ = nullptr;
    GridTable* table_;
    RecordEditor* editor_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
