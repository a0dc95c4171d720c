#include "features/admin/salaries/month_register.h"

#include "core/endpoints/hr_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/finance/fee_widgets.h"
#include "features/admin/router.h"
#include "features/admin/staff/campus_drop.h"
#include "features/admin/staff/load_box.h"
#include "features/admin/staff/row_helpers.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/paged_table_controller.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {
namespace month_register {

constexpr int kPageSize = 15;
constexpr double kMonthWidth = 200;

}  // namespace month_register
}  // namespace

MonthRegister::MonthRegister(const QString& title, const QString& criteriaTitle, const QStringList& columns,
                             QWidget* parent)
    : QWidget(parent)
{
    const QDate today = FieldClock::today();
    month_ = QDate(today.year(), today.month(), 1);

    auto* criteria = new QWidget;
    auto* form = new FormGrid(criteria);
    campus_ = new CampusDrop(std::nullopt);
    campus_->setObjectName(QStringLiteral("campus"));
    // A choice is only kept: nothing loads before Search.
    connect(campus_, &PickDropdown::changed, this, [this](qint64 id) { campusId_ = id; });
    form->addWidget(campus_);
    monthField_ = new MonthField(QStringLiteral("Month:"), month_, month_register::kMonthWidth);
    monthField_->setObjectName(QStringLiteral("month"));
    connect(monthField_, &MonthField::changed, this, [this](QDate month) {
        month_ = month;
        monthField_->setValue(month_);
    });
    form->addWidget(monthField_);
    auto* search = new SearchButton(QStringLiteral("Search"), [this] { this->search(); });
    search->setObjectName(QStringLiteral("search"));

    box_ = new LoadBox;
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    table_ = new GridTable(columns, QStringLiteral("No record found."));
    column->addWidget(table_);
    pager_ = new PagerBar([this](int page) {
        page_ = page;
        if (campusId_)
            runDetached(load(*campusId_, month_, page_));
    });
    column->addWidget(pager_);

    auto* page = new SectionPage(title, {new SectionCard(criteriaTitle, criteria, search), new SectionCard(title, box_)});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    showData();
}

void MonthRegister::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* api = apiOf(this))
        api_ = *api;
    campusId_ = firstCampus(this);
    campus_->setValue(campusId_);
    if (campusId_)
        runDetached(load(*campusId_, month_, page_));
}

void MonthRegister::search()
{
    page_ = 1;
    sayCount_ = true;
    if (campusId_)
        runDetached(load(*campusId_, month_, page_));
}

QCoro::Task<void> MonthRegister::reloadChosen()
{
    if (campusId_)
        co_await load(*campusId_, month_, page_);
}

QCoro::Task<void> MonthRegister::load(qint64 campusId, QDate month, int page)
{
    const auto ticket = serial_.next();
    error_.reset();
    showData();
    const QString monthKey = hrMonth(month);
    Alive<MonthRegister> self(this);
    std::optional<AdminApi> api = api_;
    Json reply;
    std::size_t rowCount = 0;
    try {
        const AdminApi usable = usableApi(api);
        reply = co_await fetch(usable, campusId, monthKey, page);
        // Rows that cannot be read are a failed load, not an empty month.
        rowCount = rowsOf(reply, "items").size();
    } catch (const std::exception& e) {
        if (self && serial_.isLatest(ticket)) {
            error_ = failureText(e);
            sayCount_ = false;
            showData();
        }
        co_return;
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    if (const auto lastPage = lastPageInstead(page, month_register::kPageSize, asInt(member(reply, "total")), rowCount)) {
        page_ = *lastPage;
        co_await load(campusId, month, *lastPage);
        co_return;
    }
    data_ = std::move(reply);
    listed_ = Listed{campusId, month, page};
    showData();
    if (std::exchange(sayCount_, false))
        sayFound(this, asInt(member(*data_, "total")));
}

void MonthRegister::showData()
{
    if (error_) {
        box_->showError(*error_);
        return;
    }
    if (!data_ || !listed_) {
        box_->showLoading();
        return;
    }
    const JsonRows items = rowsOf(*data_, "items");  // read once already when it came
    std::vector<GridTable::Row> rows;
    const int offset = (page_ - 1) * month_register::kPageSize;
    for (int i = 0; i < int(items.size()); ++i)
        rows.push_back(rowOf(items[std::size_t(i)], serial(i, offset), *listed_));
    table_->setRows(std::move(rows));
    pager_->setState(int(asInt(member(*data_, "page"))), int(asInt(member(*data_, "pageSize"))),
                     asInt(member(*data_, "total")));
    box_->showContent(content_);
}

void MonthRegister::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

}  // namespace zorvane
