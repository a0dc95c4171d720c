#pragma once
// The homework given for evaluation on a date, at "/homework/evaluate": listed for a
// class-section and subject; a listed homework's dates and task text are corrected in a
// dialog, or the homework is deleted.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/homework/homework_record.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/record_dialog.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"

#include <QDate>
#include <QDialog>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class DateBox;
class GridTable;
class RecordEditor;
class SearchButton;

// Corrects one homework of the evaluation list through the record editor (read again by its id
// and merged before the save); accepted once it has saved. A kit record dialog: Cancel, Escape
// and the window's close ask before typed work is dropped.
class EditHomeworkDialog : public RecordDialog {
    Q_OBJECT
public:
    // `place`: where the evaluation listed the homework.
    EditHomeworkDialog(AdminApi api, Json homework, HomeworkPlace place, QWidget* parent = nullptr);

    QDate homeworkDate() const { return date_; }
    QDate dueDate() const { return due_; }
    AppTextField* description() const { return description_; }
    QPushButton* updateButton() const { return update_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    // The homework and submission dates.
    QWidget* dateRow();
    // The homework's edit, said on `saysOn` once the dialog has closed.
    RecordEditorOptions editorOptions(QWidget* saysOn);
    // The class-section and subject it is listed under, the dates and the trimmed task text, as
    // a save sends them.
    Json values() const;

    AdminApi api_;
    Json homework_;
    HomeworkPlace place_;
    QDate date_;
    QDate due_;
    RecordEditor* editor_ = nullptr;

    DateBox* dateBox_;
    DateBox* dueBox_;
    AppTextField* description_;
    QPushButton* cancel_;
    QPushButton* update_;
};

class HomeworkEvaluateScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeworkEvaluateScreen(QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    const std::optional<JsonRows>& rows() const { return rows_; }
    DateBox* dateBox() const { return dateBox_; }

protected:
    void start();

private:
    QCoro::Task<void> search();
    QCoro::Task<void> edit(Json row);
    QCoro::Task<void> deleteHomework(Json row);
    void setLoading(bool loading);
    void showRows();

    PageApi api_;
    Criteria criteria_;
    RequestSerial serial_;
    // Search was pressed: the answer says how many records it found.
    bool sayCount_ = false;
    QDate date_;
    bool loading_ = false;
    std::optional<JsonRows> rows_;
    std::optional<QString> failure_;

    QVBoxLayout* criteriaBox_;
    CriteriaPicker* picker_ = nullptr;
    DateBox* dateBox_;
    SearchButton* searchButton_;
    QLabel* failureLabel_;
    GridTable* table_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
