#pragma once
// A register of one campus's records of one month, fifteen a page, on the record list: the
// campus and month criteria (a choice loads nothing before "Search"), the list with its loading
// sign, what failed with "Try again" and its pager. The salary and payment registers differ only
// in what they ask for, the columns of a row and what a row's actions do.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/save.h"

#include <QDate>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zorvane {

class CampusDrop;
class GridTable;
class LoadSign;
class MonthField;
class PagerBar;

class MonthRegister : public QWidget {
    Q_OBJECT
public:
    // The list; nullptr while no campus is chosen (nothing is asked then).
    RecordList* list() const { return list_->grid(); }
    // The rows on screen; none before the first answer.
    std::optional<JsonRows> rows() const;
    GridTable* table() const;
    PagerBar* pager() const;
    // Stands in the list's place while the user has no campus.
    LoadSign* noCampusSign() const { return noCampus_; }

protected:
    // The choices of a Search: the rows on screen belong to them.
    struct Listed {
        qint64 campusId = 0;
        QDate month;
    };

    MonthRegister(const QString& title, const QString& criteriaTitle, const QStringList& columns,
                  QWidget* parent = nullptr);

    void start();

    // One page of the register for a campus and a month ("yyyy-MM").
    virtual QCoro::Task<Json> fetch(AdminApi api, qint64 campusId, QString monthKey, int page) = 0;
    // The table row of one record; `number` is its serial number text.
    virtual std::vector<TableCell> rowOf(const Json& row, const QString& number, const Listed& listed) = 0;

    // Removes the record `id` through the school's API.
    using Remove = std::function<QCoro::Task<void>(AdminApi api, qint64 id)>;
    // Deletes the record `id` after asking "<title>" over `message` (see deleteAfterAsking); once
    // it is gone, the page shown loads again.
    QCoro::Task<void> deleteRow(QString title, QString message, qint64 id, Remove remove, QString done);
    void go(const QString& location);
    PageApi api() const { return api_; }

private:
    void search();

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    std::optional<qint64> campusId_;
    QDate month_;
    // What the list asks for: the choices of the last Search.
    std::shared_ptr<Listed> listed_ = std::make_shared<Listed>();
    std::shared_ptr<RecordListHandle> list_ = std::make_shared<RecordListHandle>();
    QStringList columns_;

    CampusDrop* campus_;
    MonthField* monthField_;
    QWidget* listHolder_;
    LoadSign* noCampus_;
};

}  // namespace zorvane
