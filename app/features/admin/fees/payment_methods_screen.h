#pragma once
// The payment methods of each campus at "/fees/payment-methods": one form that creates a
// method or, once a row is loaded into it, updates that one ("Reset" empties it again); the
// list below it.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/record_list.h"

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

class QPushButton;

namespace zorvane {

class RecordForm;

class PaymentMethodsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNameLength = 30;

    explicit PaymentMethodsScreen(QWidget* parent = nullptr);

    // The list; nullptr until the screen is first shown.
    RecordList* grid() const { return list_->grid(); }
    RecordFields* createFields() const;
    const RecordValues& values() const;
    // The method loaded into the form; none while it creates one.
    std::optional<qint64> editingId() const { return editing_->id; }

private:
    // The method the form updates, with the method as last read; shared with a save under way.
    struct Editing {
        std::optional<qint64> id;
        std::shared_ptr<ReadRecord> read;
    };

    void start();
    // The form empty again for a new method, of the campus chosen last.
    void startAgain();
    QCoro::Task<void> edit(Json row);
    QCoro::Task<void> remove(Json row);
    // The same for the row `index` of the list as it stands when pressed.
    QCoro::Task<void> editAt(int index);
    QCoro::Task<void> removeAt(int index);
    std::vector<TableCell> rowOf(const Json& row, int index);

    PageApi api_;
    std::shared_ptr<RecordListHandle> list_;
    std::shared_ptr<Editing> editing_;
    // The signed-in user's campuses, read when the screen is first shown.
    std::shared_ptr<QList<std::pair<qint64, QString>>> campuses_;
    // Whether a new form keeps the campus of the one before (once the campuses are read).
    bool keepCampus_ = false;
    RecordForm* form_;
    QPushButton* save_;
    QWidget* listHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
