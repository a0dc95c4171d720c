/*
 * Shows one campus's records of a month page by page, while a subclass supplies the request
 * through fetch() and the table row through rowOf(). The criteria fields write only campusId_ and
 * month_; search() copies these into listed_, which the loader and the row builder read, so
 * turning a page or reloading keeps to the last search. start() chooses the first campus and makes
 * the list, or shows a loading sign when there is no campus. deleteRow() and go() are there for
 * the actions of a subclass's rows.
 */
#include "features/admin/salaries/month_register.h"

#include "core/endpoints/hr_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/month_field.h"
#include "features/admin/router.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/status_lines.h"

#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {
namespace month_register {

constexpr double kMonthWidth = 200;

}  // namespace month_register
}  // namespace

// Builds the criteria and an empty list area only. fetch() and rowOf() are pure virtual and the
// subclass is not yet constructed here, so a list that loads must not be made in this constructor.
MonthRegister::MonthRegister(const QString& title, const QString& criteriaTitle, const QStringList& columns,
                             QWidget* parent)
    : QWidget(parent), columns_(columns)
{
    const QDate today = FieldClock::today();
    month_ = QDate(today.year(), today.month(), 1);
    // The first load comes without a press of Search, so the listed month has to be set here as
    // well.
    listed_->month = month_;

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
    // The local variable hides the method of the same name, hence the explicit this.
    auto* search = new SearchButton(QStringLiteral("Search"), [this] { this->search(); });
    search->setObjectName(QStringLiteral("search"));

    // The list is made once the screen stands in the shell, since it loads at once.
    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    // A user without a campus is asked nothing: the loading sign stays.
    noCampus_ = new LoadSign({});
    noCampus_->hide();
    listColumn->addWidget(noCampus_);

    auto* page = new SectionPage(title, {new SectionCard(criteriaTitle, criteria, search),
                                         new SectionCard(title, listHolder_)});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

void MonthRegister::start()
{
    campusId_ = firstCampus(this);
    campus_->setValue(campusId_);
    // No list is made on this path, so list() stays nullptr, and search() returns without asking
    // anything.
    if (!campusId_) {
        noCampus_->setLoading();
        noCampus_->setVisible(true);
        return;
    }
    // This must come before the list is made, because its first load reads the campus from
    // listed_.
    listed_->campusId = *campusId_;

    const QPointer<MonthRegister> self(this);
    RecordList::Options options;
    // Passing the handle ties it to the new list: list(), search() and deleteRow() reach the list
    // through it.
    options.controller = list_;
    options.searchable = false;
    options.headers = columns_;
    const PageApi api = api_;
    const std::shared_ptr<Listed> listed = listed_;
    options.loader = [self, api, listed](QString, int page, int) -> QCoro::Task<Json> {
        // A copy is taken before the wait, so a Search pressed during the request cannot change
        // what this request asks for.
        const Listed asked = *listed;
        AdminApi local = apiIn(api);
        // fetch() belongs to the screen, so a load that starts after the screen has closed is
        // called off instead of calling into it.
        if (!self)
            throw SaveCancelled();
        Json reply = co_await self->fetch(local, asked.campusId, hrMonth(asked.month), page);
        co_return reply;
    };
    options.rowBuilder = [self, listed](const Json& row, int index) -> std::vector<TableCell> {
        if (!self)
            return {};
        const RecordList* shown = self->list();
        // Serial numbers run on across pages: with fifteen rows a page, page 3 has an offset of
        // 30. Without a list the offset is 0.
        const int offset = shown ? (shown->page() - 1) * RecordList::kPageSize : 0;
        return self->rowOf(row, serial(index, offset), *listed);
    };
    auto* shown = new RecordList(std::move(options));
    shown->setObjectName(QStringLiteral("register"));
    listHolder_->layout()->addWidget(shown);
}

// Takes over the criteria as they stand and begins the list anew, since the page on screen belongs
// to the former choices. Nothing happens without a campus or before the list exists.
void MonthRegister::search()
{
    RecordList* shown = list();
    if (!campusId_ || !shown)
        return;
    listed_->campusId = *campusId_;
    listed_->month = month_;
    runDetached(shown->startOver());
}

std::optional<JsonRows> MonthRegister::rows() const
{
    const RecordList* shown = list();
    return shown ? shown->rows() : std::nullopt;
}

GridTable* MonthRegister::table() const
{
    const RecordList* shown = list();
    return shown ? shown->table() : nullptr;
}

PagerBar* MonthRegister::pager() const
{
    const RecordList* shown = list();
    return shown ? shown->pager() : nullptr;
}

// The arguments are taken by value because the coroutine outlives the call that started it. The
// action captures the API, the id and the remover but not the screen, so a deletion under way does
// not depend on it.
QCoro::Task<void> MonthRegister::deleteRow(QString title, QString message, qint64 id, Remove remove, QString done)
{
    const PageApi api = api_;
    ServerAction action = [api, id, remove]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await remove(local, id);
    };
    // The screen may close while the question is open or the request runs, so it is tested again
    // before list_ is used.
    QPointer<MonthRegister> self(this);
    const std::optional<QString> said = done;
    const bool gone =
        co_await deleteAfterAsking(this, {.record = message, .question = title, .send = action, .done = said});
    if (!gone || !self)
        co_return;
    // The reload lists the choices the deleted row was listed with, not a month chosen since.
    co_await list_->reload();
}

// Does nothing when no router is found for this widget.
void MonthRegister::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

}  // namespace zorvane
