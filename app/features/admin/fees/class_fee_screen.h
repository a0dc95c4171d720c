#pragma once
// The links of classes to fee groups at "/fees/class", campus by campus: adding a link for a
// class, deleting one, and the way from each link to the fee structure of its class or of its
// fee group.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zorvane {

class ChoiceFailure;

class CampusClassPicker;
class GridTable;
class PickDropdown;

// Where a link's two buttons lead: its values as they came, as text.
QString classStructureLocation(const Json& link);
QString groupStructureLocation(const Json& link);

class ClassFeeScreen : public QWidget {
    Q_OBJECT
public:
    explicit ClassFeeScreen(QWidget* parent = nullptr);

    const std::optional<JsonRows>& rows() const { return rows_; }
    CampusClassPicker* picker() const { return picker_; }
    PickDropdown* feeGroupDrop() const { return feeGroup_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadFeeGroups();
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    QCoro::Task<void> remove(Json row);
    void pickerChanged(std::optional<qint64> campusId, std::optional<qint64> classId);
    void go(const QString& location);
    void setBusy(bool busy);
    void showList();

    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial serial_;
    std::optional<qint64> campus_;
    std::optional<qint64> class_;
    std::optional<qint64> feeGroupId_;
    bool busy_ = false;
    std::optional<JsonRows> rows_;

    QVBoxLayout* pickerHolder_;
    CampusClassPicker* picker_ = nullptr;
    PickDropdown* feeGroup_;
    ChoiceFailure* feeGroupsFailure_;
    QPushButton* save_;
    QLabel* noCampus_;
    ChoiceFailure* listFailure_;
    GridTable* table_;
};

}  // namespace zorvane
