#pragma once
// The rating master at "/hr/rating-master": named rating periods of a campus are created,
// listed and deleted (never edited).

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/grid_table.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace zorvane {

class UnsavedEdits;

class AppTextField;
class CampusDrop;
class DateBox;
class FieldErrorText;
class LoadBox;
class SpinnerButton;
class TextController;

class RatingMasterScreen : public QWidget {
    Q_OBJECT
public:
    explicit RatingMasterScreen(QWidget* parent = nullptr);

    // The rating a save would send now.
    Json body() const;
    std::optional<qint64> campusId() const { return campusId_; }
    const QString& nature() const { return nature_; }
    AppTextField* field(const QString& key) const;
    DateBox* startBox() const { return start_; }
    DateBox* closeBox() const { return close_; }
    SpinnerButton* saveButton() const { return save_; }
    QPushButton* newButton() const { return new_; }
    LoadBox* listBox() const { return box_; }
    GridTable* table() const { return table_; }
    const FieldErrors& fieldErrors() const { return errors_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    QCoro::Task<void> remove(Json row);
    void reset();
    void buildForm();
    void showErrors();
    void showList();
    void setBusy(bool busy);

    std::optional<AdminApi> api_;
    bool started_ = false;
    std::optional<qint64> campusId_;
    QDate startDate_;
    QDate closeDate_;
    QString nature_;
    TextController* description_;
    TextController* year_;
    FieldErrors errors_;
    bool busy_ = false;
    std::optional<JsonRows> ratings_;
    std::optional<QString> error_;
    RequestSerial serial_;

    QVBoxLayout* formHolder_;
    QWidget* form_ = nullptr;
    CampusDrop* campus_ = nullptr;
    AppTextField* descriptionField_ = nullptr;
    AppTextField* yearField_ = nullptr;
    DateBox* start_ = nullptr;
    DateBox* close_ = nullptr;
    QList<FieldErrorText*> errorLines_;
    FieldErrorText* campusError_ = nullptr;
    QWidget* natureBox_ = nullptr;
    SpinnerButton* save_;
    QPushButton* new_;
    LoadBox* box_;
    QPointer<GridTable> table_;
    UnsavedEdits* edits_ = nullptr;
};

}  // namespace zorvane
