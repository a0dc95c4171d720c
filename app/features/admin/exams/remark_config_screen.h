#pragma once
// The school's remark codes at "/exams/remarks": a form that files a remark text under a
// code, and the list with a delete per entry.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;

namespace zorvane {

class AppTextField;
class GridTable;

// The local check of a new remark code: "code" must be a whole number of at least 1 (text
// that is no number at all is "Enter a number"), "remarks" not blank. Empty when both pass.
FieldErrors remarkConfigRefusal(const QString& code, const QString& remarks);

class RemarkConfigScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRemarks = 250;

    explicit RemarkConfigScreen(QWidget* parent = nullptr);

    const std::optional<JsonRows>& entries() const { return entries_; }
    bool isBusy() const { return busy_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> create();
    QCoro::Task<void> remove(Json entry);
    void setBusy(bool busy);
    void showErrors();
    void showList();

    bool started_ = false;
    std::optional<AdminApi> api_;
    RequestSerial serial_;
    bool busy_ = false;
    FieldErrors errors_;
    std::optional<JsonRows> entries_;
    std::optional<QString> loadFailure_;

    AppTextField* code_;
    AppTextField* remarks_;
    QPushButton* create_;
    QLabel* failure_;
    GridTable* table_;
};

}  // namespace zorvane
