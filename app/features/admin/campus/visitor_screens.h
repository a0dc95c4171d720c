#pragma once
// The school's visitor register: the list of visitors searched by name and dates, with edit
// and delete, and the form that records a new visitor.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_fields.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QPushButton;

namespace zorvane {

class AppTextField;
class DateBox;
class RecordForm;
class RecordList;
class RecordListHandle;
class SearchButton;
class UnsavedEdits;

// The value read leniently as a date and time, as "05/03/2024 02:07 PM"; "" when unreadable.
QString visitorWhen(const Json& value);

// The fields of a visitor, for the new-visitor form, the edit dialog and every request body.
QList<FieldSpec> visitorFields();

// "/visitors": the criteria (from and to date, name), "New Visitor", and the paged list.
class VisitorListScreen : public QWidget {
    Q_OBJECT
public:
    explicit VisitorListScreen(QWidget* parent = nullptr);

    DateBox* fromBox() const { return from_; }
    DateBox* toBox() const { return to_; }
    AppTextField* nameField() const { return name_; }
    QPushButton* newButton() const { return new_; }
    SearchButton* searchButton() const { return search_; }
    // The list; nullptr until the screen is first shown.
    RecordList* grid() const { return grid_; }

private:
    void start();
    QCoro::Task<Json> loadPage(int page, int pageSize);
    QCoro::Task<void> edit(Json row);
    QCoro::Task<void> remove(Json row);

    PageApi api_;
    std::shared_ptr<RecordListHandle> controller_;
    std::optional<QDate> fromDate_;
    std::optional<QDate> toDate_;
    PageStart pageStart_{this, api_, [this] { start(); }};

    DateBox* from_;
    DateBox* to_;
    AppTextField* name_;
    QPushButton* new_;
    SearchButton* search_;
    QWidget* listHolder_;
    RecordList* grid_ = nullptr;
};

// "/visitors/new": one visitor's fields and "Save"; after a save the form starts afresh.
class VisitorFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit VisitorFormScreen(QWidget* parent = nullptr);

    RecordFields* fields() const;
    QPushButton* saveButton() const { return save_; }
    QPushButton* listButton() const { return list_; }
    const RecordValues& values() const;
    bool isBusy() const;

private:
    PageApi api_;
    RecordForm* form_;
    QPushButton* list_;
    QPushButton* save_;
    PageStart pageStart_{this, api_, [] {}, true};
};

}  // namespace zorvane
