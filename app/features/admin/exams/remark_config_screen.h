#pragma once
// The school's remark codes at "/exams/remarks": a form that files a remark text under a
// code, and the list with a delete per entry.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace zorvane {

class RecordForm;
class RecordList;
class RecordListHandle;

// The local check of a new remark code: "code" must be a whole number of at least 1 (text
// that is no number at all is "Enter a number"), "remarks" not blank. Empty when both pass.
FieldErrors remarkConfigRefusal(const QString& code, const QString& remarks);

class RemarkConfigScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRemarks = 250;

    explicit RemarkConfigScreen(QWidget* parent = nullptr);

    // The entries on screen; none before the first load has answered.
    std::optional<JsonRows> entries() const;
    bool isBusy() const;

protected:
    void start();

private:
    void remove(const Json& entry);

    // Shared with the requests under way, which may outlive the screen.
    PageApi api_;
    std::shared_ptr<RecordListHandle> list_;
    RecordForm* form_;
    QWidget* listHolder_;
    PageStart pageStart_{this, api_, [this] { start(); }};
};

}  // namespace zorvane
