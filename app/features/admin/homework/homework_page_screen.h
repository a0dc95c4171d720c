#pragma once
// The homework page at "/homework": a form to set homework for a class-section and subject
// (dates, task text and an optional document) over the list of that class-section's
// homework in that subject, from which one is taken back into the form or deleted.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/academics/criteria_picker.h"
#include "shared/admin_ui/file_dialogs.h"

#include <QDate>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zorvane {

class UnsavedEdits;

class AppTextField;
class DateBox;
class GridTable;
class LoadSign;
class SectionCard;
class SectionPage;

class HomeworkPageScreen : public QWidget {
    Q_OBJECT
public:
    // The class-section and subject a list belongs to.
    using ListKey = std::pair<qint64, qint64>;

    explicit HomeworkPageScreen(QWidget* parent = nullptr);

    CriteriaPicker* picker() const { return picker_; }
    const std::optional<JsonRows>& list() const { return list_; }
    const std::optional<qint64>& editingId() const { return editingId_; }
    const std::optional<PickedFile>& attachment() const { return attachment_; }
    QDate homeworkDate() const { return date_; }
    QDate dueDate() const { return due_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void criteriaChanged();
    QCoro::Task<void> loadList();
    QCoro::Task<void> save();
    QCoro::Task<void> pick();
    QCoro::Task<void> deleteHomework(Json row);
    void startEdit(const Json& row);
    void reset();
    void setSaving(bool saving);
    void showForm();
    void showErrors();
    void showList();

    bool started_ = false;
    std::optional<AdminApi> api_;
    Criteria criteria_;
    RequestSerial serial_;
    QDate date_;
    QDate due_;
    std::optional<PickedFile> attachment_;
    std::optional<JsonRows> list_;
    std::optional<ListKey> listKey_;
    std::optional<qint64> editingId_;
    FieldErrors fieldErrors_;
    bool saving_ = false;
    std::optional<QString> failure_;
    std::optional<QString> listFailure_;  // of the last load of the list
    // The form's values of the homework being edited as it was opened; null for a new one.
    Json loaded_;
    UnsavedEdits* edits_ = nullptr;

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
    LoadSign* listSign_;
    GridTable* table_;
};

}  // namespace zorvane
