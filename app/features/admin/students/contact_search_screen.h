#pragma once
// The page at "/students/contact": staff type a phone number and see which records carry it,
// with each record's class, campus and telephones and the mobile numbers of the one they
// pick; students lead to their own page.

#include "core/endpoints/admin_api.h"
#include "core/models/student_models.h"
#include "shared/admin_ui/page_start.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;

namespace zorvane {

class AdaptiveDataTable;
class AppTextField;
class GridTable;
class SearchButton;
class SectionTitle;

class ContactSearchScreen : public QWidget {
    Q_OBJECT
public:
    explicit ContactSearchScreen(QWidget* parent = nullptr);

    AppTextField* contactField() const { return field_; }
    SearchButton* searchButton() const { return search_; }
    bool isBusy() const { return busy_; }
    const std::optional<ContactResult>& result() const { return result_; }
    std::optional<int> selectedRow() const { return selected_; }
    QLabel* noRecordLabel() const { return none_; }
    QLabel* foundTitle() const;
    AdaptiveDataTable* resultsTable() const { return table_; }
    // The mobile numbers of the selected row (hidden without one).
    QWidget* mobilesBlock() const { return mobiles_; }
    GridTable* mobilesTable() const { return mobileTable_; }

    // What "Search" does.
    QCoro::Task<void> search();

private:
    void showResult();
    void showMobiles();
    void openStudent(qint64 id);

    std::optional<ContactResult> result_;
    std::optional<int> selected_;
    bool busy_ = false;

    AppTextField* field_;
    SearchButton* search_;
    QLabel* none_;
    QWidget* results_;
    SectionTitle* found_;
    AdaptiveDataTable* table_;
    QWidget* mobiles_;
    GridTable* mobileTable_;
    PageApi api_;
    PageStart pageStart_{this, api_, [] {}, true};
};

}  // namespace zorvane
