#include "features/admin/salaries/salary_register_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/finance/fee_widgets.h"
#include "features/admin/router.h"
#include "features/admin/staff/campus_drop.h"
#include "features/admin/staff/load_box.h"
#include "features/admin/staff/row_helpers.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {
namespace salary_register {

constexpr int kPageSize = 15;
constexpr double kMonthWidth = 200;

}  // namespace salary_register
}  // namespace

namespace sr = salary_register;

SalaryRegisterScreen::SalaryRegisterScreen(QWidget* parent) : QWidget(parent)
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
    monthField_ = new MonthField(QStringLiteral("Month:"), month_, sr::kMonthWidth);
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
    table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Code"), QStringLiteral("Name"),
                            QStringLiteral("Salary Package"), QStringLiteral("Amount"), QStringLiteral("Paid"),
                            QStringLiteral("Action")},
                           QStringLiteral("No record found."));
    column->addWidget(table_);
    pager_ = new PagerBar([this](int page) {
        page_ = page;
        if (campusId_)
            runDetached(load(*campusId_, month_, page_));
    });
    column->addWidget(pager_);

    auto* page = new SectionPage(QStringLiteral("Monthly Salary Register"),
                                 {new SectionCard(QStringLiteral("Monthly Salary Register"), criteria, search),
                                  new SectionCard(QStringLiteral("Monthly Salary Register"), box_)});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    showData();
}

void SalaryRegisterScreen::showEvent(QShowEvent* event)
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

void SalaryRegisterScreen::search()
{
    page_ = 1;
    if (campusId_)
        runDetached(load(*campusId_, month_, page_));
}

QCoro::Task<void> SalaryRegisterScreen::load(qint64 campusId, QDate month, int page)
{
    const auto ticket = serial_.next();
    error_.reset();
    showData();
    const QString monthKey = hrMonth(month);
    Alive<SalaryRegisterScreen> self(this);
    std::optional<AdminApi> api = api_;
    Json reply;
    try {
        reply = co_await usableApi(api).hr().salaryRegister(campusId, monthKey, page);
    } catch (const std::exception& e) {
        if (self && serial_.isLatest(ticket)) {
            error_ = failureText(e);
            showData();
        }
        co_return;
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    data_ = std::move(reply);
    listed_ = Listed{campusId, month, page};
    showData();
}

void SalaryRegisterScreen::showData()
{
    if (error_) {
        box_->showError(*error_);
        return;
    }
    if (!data_ || !listed_) {
        box_->showLoading();
        return;
    }
    const Listed listed = *listed_;
    JsonRows items;
    try {
        items = rowsOf(*data_, "items");
    } catch (const std::exception&) {
        items.clear();
    }
    const QPointer<SalaryRegisterScreen> self(this);
    std::vector<GridTable::Row> rows;
    const int offset = (page_ - 1) * sr::kPageSize;
    for (int i = 0; i < int(items.size()); ++i) {
        const Json row = items[std::size_t(i)];
        const bool paid = member(row, "isPaid") == Json(true);
        std::vector<CellAction> actions{
            CellAction{.icon = QStringLiteral("edit_outlined"), .tooltip = QStringLiteral("Edit"),
                       .onTriggered = [self, row] {
                           if (self)
                               self->go(QStringLiteral("/hr/salary-register/")
                                        + QString::number(asInt(member(row, "id"))));
                       }},
            CellAction{.icon = QStringLiteral("receipt_long"), .tooltip = QStringLiteral("Pay slip"),
                       .onTriggered = [self, row, listed] {
                           if (self)
                               self->go(locationWith(
                                   QStringLiteral("/hr/payslips"),
                                   {{QStringLiteral("employee"), QString::number(asInt(member(row, "employeeId")))},
                                    {QStringLiteral("month"), hrMonth(listed.month)},
                                    {QStringLiteral("campus"), QString::number(listed.campusId)}}));
                       }},
            CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                       .onTriggered = [self, row, listed] {
                           if (self)
                               runDetached(self->remove(row, listed));
                       },
                       .color = ColorRole::DangerFg},
        };
        rows.push_back({serial(i, offset), asText(member(row, "code")), asText(member(row, "name")),
                        asText(member(row, "package")), amountText(asNum(member(row, "amount"))),
                        TableCell::control([paid] { return tick(paid); }), TableCell::actionsOf(std::move(actions))});
    }
    table_->setRows(std::move(rows));
    pager_->setState(int(asInt(member(*data_, "page"))), int(asInt(member(*data_, "pageSize"))),
                     asInt(member(*data_, "total")));
    box_->showContent(content_);
}

QCoro::Task<void> SalaryRegisterScreen::remove(Json row, Listed listed)
{
    ConfirmRequest request;
    request.title = QStringLiteral("Are you sure to delete this record?");
    request.message = asText(member(row, "name")) + QStringLiteral(" - ") + monthLong(listed.month);
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    Alive<SalaryRegisterScreen> self(this);
    const bool yes = co_await confirmDialog(this, request);
    if (!yes || !self)
        co_return;
    const qint64 id = asInt(member(row, "id"));
    std::optional<AdminApi> api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).hr().deleteSalary(id);
    };
    const std::optional<QString> done = QStringLiteral("Selected record has been deleted successfully.");
    const bool deleted = co_await runAction(this, action, done);
    if (!deleted || !self)
        co_return;
    // The reload lists the rows the deleted one was listed with, not a month chosen since.
    co_await load(listed.campusId, listed.month, listed.page);
}

void SalaryRegisterScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

}  // namespace zorvane
