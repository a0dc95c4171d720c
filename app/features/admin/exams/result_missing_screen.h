#pragma once
// The students of one exam held, class and subject whose result the server reports as missing,
// at "/exams/missing". Read-only.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <memory>

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace zorvane {

class GridTable;
class SearchButton;

class ResultMissingScreen : public QWidget {
    Q_OBJECT
public:
    explicit ResultMissingScreen(QWidget* parent = nullptr);

    // The lines on screen; none before the first answer to Load.
    std::optional<JsonRows> lines() const;
    // The list; nullptr until Load is first pressed.
    RecordList* list() const { return list_->grid(); }
    Criteria& criteria() { return criteria_; }
    CriteriaPicker* picker() const { return picker_; }

protected:
    void start();

private:
    // Load pressed: the list of the criteria chosen loads, and says how many it found.
    void load();

    PageApi api_;
    Criteria criteria_;
    // The criteria of the lines listed, shared with the list's loads.
    std::shared_ptr<Criteria> listed_ = std::make_shared<Criteria>();
    std::shared_ptr<RecordListHandle> list_ = std::make_shared<RecordListHandle>();

    QVBoxLayout* criteriaBox_;
    CriteriaPicker* picker_ = nullptr;
    SearchButton* loadButton_;
    QLabel* prompt_;
    QWidget* listHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

}  // namespace zorvane
