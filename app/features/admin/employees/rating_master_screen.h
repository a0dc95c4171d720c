#pragma once
// The rating master at "/hr/rating-master": named rating periods of a campus are created,
// listed and deleted (never edited).

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;

namespace zorvane {

class AppTextField;
class DateBox;
class GridTable;
class RecordForm;
class RecordListHandle;

class RatingMasterScreen : public QWidget {
    Q_OBJECT
public:
    explicit RatingMasterScreen(QWidget* parent = nullptr);

    // The rating a save would send now.
    Json body() const;
    std::optional<qint64> campusId() const;
    RecordForm* form() const { return form_; }
    AppTextField* field(const QString& key) const;
    DateBox* startBox() const;
    DateBox* closeBox() const;
    QPushButton* saveButton() const { return save_; }
    QPushButton* newButton() const { return new_; }
    // The list of ratings; nullptr before the page is first shown in a shell.
    GridTable* table() const;

protected:
    void start();

private:
    void remove(const Json& row);

    // Shared with the requests under way, which may outlive the screen.
    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
    std::shared_ptr<RecordListHandle> list_;
    RecordForm* form_ = nullptr;
    QPushButton* save_;
    QPushButton* new_;
    QWidget* listHolder_;
};

}  // namespace zorvane
