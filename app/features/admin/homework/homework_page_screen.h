#pragma once
// The homework page at "/homework": a form to set homework for a class-section and subject
// (dates, task text and an optional document) over the list of that class-section's
// homework in that subject, from which one is taken back into the form or deleted. The form
// saves through the record editor: an edit is read again and merged first, typed work asks
// before it is left, and a refusal after the page has gone is told on the window.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "features/admin/homework/homework_record.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/file_dialogs.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"

#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zorvane {

class AppTextField;
class RecordEditor;
class DateBox;
class RecordList;
class RecordListHandle;
class SectionCard;
class SectionPage;

class HomeworkPageScreen : public QWidget {
    Q_OBJECT
public:
    // The class-section and subject a list belongs to.
    using ListKey = std::pair<qint64, qint64>;

    explicit HomeworkPageScreen(QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    // The homework listed for the class-section and subject chosen; none while it loads or
    // before they are chosen.
    std::optional<JsonRows> list() const;
    const std::optional<qint64>& editingId() const { return editingId_; }
    const std::optional<PickedFile>& attachment() const { return attachment_; }
    QDate homeworkDate() const { return date_; }
    QDate dueDate() const { return due_; }
    RecordEditor* editor() const { return editor_; }

    // What a save took along when it was pressed: the criteria and the homework it is for,
    // where that homework was listed when it was taken into the form, the body as the form
    // would send it and the document; and the homework it created, once it has.
    struct SaveWork {
        std::optional<qint64> editing;
        HomeworkPlace opened;
        // Where the save files it: the criteria, then the class-section and subject it went to.
        HomeworkPlace target;
        Json values;
        std::optional<PickedFile> attachment;
        std::optional<qint64> created;
    };

protected:
    void start();

private:
    void criteriaChanged();
    // The form's values as a save sends them (the dates and the trimmed task text).
    Json values() const;
    // The body the form would send now: the class-section and subject chosen, and the values.
    Json body() const;
    void startEditor();
    // The homework's save, its document following it.
    RecordEditorOptions editorOptions();
    // A refusal on the form: under the fields it names, the rest over the form. A homework
    // created before its document failed is edited from now on.
    void showRefusal(const QString& message, const FieldErrors& errors);
    void save();
    QCoro::Task<void> pick();
    QCoro::Task<void> deleteHomework(Json row);
    void startEdit(const Json& row);
    void reset();
    void showForm();
    void showErrors();
    RecordList* makeList();

    PageApi api_;
    Criteria criteria_;
    QDate date_;
    QDate due_;
    std::optional<PickedFile> attachment_;
    // The class-section and subject the list loads; none while they are not both chosen.
    std::shared_ptr<std::optional<ListKey>> listKey_ = std::make_shared<std::optional<ListKey>>();
    std::shared_ptr<RecordListHandle> list_;
    std::optional<qint64> editingId_;
    // Where the homework in the form was listed when it was taken into it.
    HomeworkPlace opened_;
    FieldErrors fieldErrors_;
    std::optional<QString> failure_;
    std::shared_ptr<SaveWork> work_ = std::make_shared<SaveWork>();
    RecordEditor* editor_ = nullptr;

    SectionPage* page_;
    QVBoxLayout* criteriaBox_;
    CriteriaPicker* picker_ = nullptr;
    SectionCard* formCard_;
    DateBox* dateBox_;
    DateBox* dueBox_;
    QPushButton* attach_;
    QToolButton* remove_;
    QLabel* dueError_;
    AppTextField* description_;
    QLabel* failureLabel_;
    QPushButton* cancel_;
    QPushButton* save_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
