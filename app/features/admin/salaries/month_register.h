#pragma once
// A register of one campus's records of one month, fifteen a page: the campus and month
// criteria (a choice loads nothing before "Search"), the list with its pager, and only the
// latest load on screen. The salary and payment registers differ only in what they ask for,
// the columns of a row and what a row's actions do.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "shared/admin_ui/grid_table.h"

#include <QDate>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zorvane {

class CampusDrop;
class LoadBox;
class MonthField;
class PagerBar;

class MonthRegister : public QWidget {
    Q_OBJECT
public:
    const std::optional<Json>& data() const { return data_; }
    LoadBox* listBox() const { return box_; }
    GridTable* table() const { return table_; }
    PagerBar* pager() const { return pager_; }

protected:
    // The choices of the load whose answer is on screen: the rows belong to them.
    struct Listed {
        qint64 campusId;
        QDate month;
        int page;
    };

    MonthRegister(const QString& title, const QString& criteriaTitle, const QStringList& columns,
                  QWidget* parent = nullptr);

    void showEvent(QShowEvent* event) override;

    // One page of the register for a campus and a month ("yyyy-MM").
    virtual QCoro::Task<Json> fetch(AdminApi api, qint64 campusId, QString monthKey, int page) = 0;
    // The table row of one record; `number` is its serial number text.
    virtual GridTable::Row rowOf(const Json& row, const QString& number, const Listed& listed) = 0;

    QCoro::Task<void> load(qint64 campusId, QDate month, int page);
    // Loads again with the choices as they stand now.
    QCoro::Task<void> reloadChosen();
    void go(const QString& location);
    const std::optional<AdminApi>& api() const { return api_; }

private:
    void search();
    void showData();

    std::optional<AdminApi> api_;
    bool started_ = false;
    std::optional<qint64> campusId_;
    QDate month_;
    int page_ = 1;
    std::optional<Json> data_;
    std::optional<Listed> listed_;
    std::optional<QString> error_;
    RequestSerial serial_;
    // Search was pressed: the answer says how many records it found.
    bool sayCount_ = false;

    CampusDrop* campus_;
    MonthField* monthField_;
    LoadBox* box_;
    QWidget* content_ = nullptr;
    GridTable* table_ = nullptr;
    PagerBar* pager_ = nullptr;
};

}  // namespace zorvane
