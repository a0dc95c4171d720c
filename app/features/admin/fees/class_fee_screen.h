#pragma once
// The links of classes to fee groups at "/fees/class", campus by campus: adding a link for a
// class, deleting one, and the way from each link to the fee structure of its class or of its
// fee group.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace zorvane {

class CampusClassPicker;
class ChoiceFailure;
class PickDropdown;
class RecordEditor;
class RecordList;
class RecordListHandle;

// Where a link's two buttons lead: its values as they came, as text.
QString classStructureLocation(const Json& link);
QString groupStructureLocation(const Json& link);

class ClassFeeScreen : public QWidget {
    Q_OBJECT
public:
    explicit ClassFeeScreen(QWidget* parent = nullptr);

    // The links of the campus on screen; none before they have come.
    std::optional<JsonRows> rows() const;
    // The list of links; nullptr until a campus is chosen.
    RecordList* list() const;
    CampusClassPicker* picker() const { return picker_; }
    PickDropdown* feeGroupDrop() const { return feeGroup_; }

protected:
    void start();

private:
    QCoro::Task<void> loadFeeGroups();
    QCoro::Task<void> remove(Json row);
    void pickerChanged(std::optional<qint64> campusId, std::optional<qint64> classId);
    void go(const QString& location);

    PageApi api_;
    std::shared_ptr<RecordListHandle> list_;
    // The campus the list asks for.
    std::shared_ptr<std::optional<qint64>> listCampus_;
    std::optional<qint64> campus_;
    std::optional<qint64> class_;
    std::optional<qint64> feeGroupId_;

    QVBoxLayout* pickerHolder_;
    CampusClassPicker* picker_ = nullptr;
    PickDropdown* feeGroup_;
    ChoiceFailure* feeGroupsFailure_;
    RecordEditor* editor_;
    QWidget* listHolder_;
    QLabel* noCampus_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
