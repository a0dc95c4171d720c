#pragma once
// The students of one exam held, class and subject whose result the server reports as missing,
// at "/exams/missing". Read-only.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/academics/criteria_picker.h"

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

    const std::optional<JsonRows>& lines() const { return lines_; }
    Criteria& criteria() { return criteria_; }
    CriteriaPicker* picker() const { return picker_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    void setLoading(bool loading);
    void showList();

    bool started_ = false;
    std::optional<AdminApi> api_;
    Criteria criteria_;
    RequestSerial serial_;
    // Search was pressed: the answer says how many records it found.
    bool sayCount_ = false;
    bool loading_ = false;
    std::optional<JsonRows> lines_;
    std::optional<QString> failure_;

    QVBoxLayout* criteriaBox_;
    CriteriaPicker* picker_ = nullptr;
    SearchButton* loadButton_;
    QLabel* failureLabel_;
    GridTable* table_;
};

}  // namespace zorvane
