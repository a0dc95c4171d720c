/*
 * Loads one month's salary of an employee and shows it with its lines and payments, where amounts
 * can be edited and entries removed. Each load goes through open() or reload(), which put the
 * request in asked_ and start the editor's load; read() then talks to the server and hands back a
 * function that swaps the results into the page and calls showState(). The members therefore
 * change together, once everything has arrived, and a failed read leaves them as they were. Edits
 * and deletions send their own request and then reload the salary, so what is shown comes from the
 * server.
 */
#include "features/admin/salaries/salary_edit_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/month_field.h"
#include "features/admin/router.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "theme/theme.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>
#include <stdexcept>

namespace zorvane {

namespace {
namespace salary_edit {

constexpr double kFieldWidth = 260;

// A QLabel guesses by default whether its text is markup; with the format fixed, a name from the
// server containing "<b>" is shown letter for letter.
QLabel* plainText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// An amount from the server as it is typed back: no thousands separators.
QString typedAmount(const Json& value) { return moneyText(value).remove(u','); }

// The values of the line dialog for a line of a salary as the server gave it.
Json lineValues(const Json& line)
{
    // The keys are those of lineFields(), so each value lands in its field. An amount written
    // "12,500" goes into the field as "12500".
    return Json{{"payHead", asText(member(line, "payHead")).toStdString()},
                {"amount", typedAmount(member(line, "amount")).toStdString()}};
}

// The line dialog's fields: the pay head as it stands, and its amount.
QList<FieldSpec> lineFields()
{
    // The pay head is there to tell which line is being edited; the save in editLine() sends the
    // amount alone.
    return {FieldSpec{.key = QStringLiteral("payHead"), .label = QStringLiteral("Description:"), .width = kFieldWidth,
                      .readOnly = true},
            FieldSpec{.key = QStringLiteral("amount"), .label = QStringLiteral("Amount:"), .width = kFieldWidth}};
}

}  // namespace salary_edit
}  // namespace

namespace se = salary_edit;

// Builds the fixed frame: the search card, the loading sign and an empty column that showState()
// fills. The editor is made after the column and the sign because it is given both, and
// showState() comes last because it uses the month list and that column.
SalaryEditScreen::SalaryEditScreen(qint64 id, QWidget* parent) : QWidget(parent), id_(id)
{
    auto* infoBody = new QWidget;
    auto* infoColumn = new QVBoxLayout(infoBody);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    auto* formBody = new QWidget;
    auto* form = new FormGrid(formBody);
    code_ = new AppTextField(QStringLiteral("Employee Code *"));
    code_->setObjectName(QStringLiteral("code"));
    form->addWidget(new FieldBox(se::kFieldWidth, code_));
    monthDrop_ = new PickDropdown(QStringLiteral("For Month *"), se::kFieldWidth);
    monthDrop_->setObjectName(QStringLiteral("forMonth"));
    // The entries of the month list carry salary ids, so choosing a month is opening another
    // salary. The employee and the months are not looked up again for it.
    connect(monthDrop_, &PickDropdown::changed, this, [this](qint64 id) { open(Asked{.salaryId = id}); });
    form->addWidget(monthDrop_);
    infoColumn->addWidget(formBody);
    auto* search = actionButton(QStringLiteral("Search"), QStringLiteral("search"), ButtonKind::Filled);
    search->setObjectName(QStringLiteral("search"));
    connect(search, &QPushButton::clicked, this, [this] {
        // Only the employee card stays until the lookup has answered.
        open(Asked{.code = code_->text().trimmed()});
    });

    auto* belowBox = new QWidget;
    below_ = new QVBoxLayout(belowBox);
    below_->setContentsMargins(0, 0, 0, 0);
    // The salary loads under the kit's loading sign; what failed shows with "Try again".
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); });

    auto* page = new SectionPage(QStringLiteral("Edit Employee Monthly Salary"),
                                 {new SectionCard(QStringLiteral("Employee Info"), infoBody, search), sign, belowBox});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // The load is a coroutine and can still be waiting when the screen is closed. It holds this
    // guarded pointer, which turns null with the widget, and tests it before each use.
    const QPointer<SalaryEditScreen> self(this);
    RecordEditorOptions options;
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        if (!self)
            throw ApiException(kGenericFailure);
        // The request and the api are copied before the first wait, so a later open() that
        // replaces asked_ does not change what this read is fetching.
        const Asked asked = self->asked_;
        const PageApi api = self->api_;
        try {
            co_return co_await SalaryEditScreen::read(api, asked, self);
        } catch (...) {
            // A month refused leaves the one on screen chosen.
            if (self)
                self->monthDrop_->setValue(self->currentId_);
            // Passed on so that the editor learns of the failure. Until a read succeeds currentId_
            // still names the salary held before, which is why the month list can be set back from
            // it.
            throw;
        }
    };
    editor_ = new RecordEditor(this, belowBox, sign, std::move(options));
    showState();
}

// Static, with its arguments taken by value, so that it owns what it needs across the waits and
// reaches the page through self alone. Apart from the code field, nothing on the page is touched
// before the returned function runs.
QCoro::Task<std::function<void()>> SalaryEditScreen::read(PageApi api, Asked asked, QPointer<SalaryEditScreen> self)
{
    AdminApi local = apiIn(api);
    // What was read, handed to the page whole and moved into it.
    struct Read {
        // Left empty when a month is chosen or the salary is reloaded; the page then keeps its
        // employee and months.
        std::optional<SalaryLookup> lookup;
        // Left empty when a code search finds an employee without months; the page then drops the
        // salary it held.
        std::optional<MonthSalary> salary;
    };
    // Shared because a std::function must be copyable: its copies point at one result instead of
    // duplicating the lists. The values are moved out when it runs, so it is meant to run once.
    auto read = std::make_shared<Read>();
    std::optional<qint64> salaryId = asked.salaryId;
    if (asked.code) {
        // A code search opens the last of the employee's months.
        read->lookup = lookupEmployee(co_await local.hr().salariesByCode(*asked.code));
        const JsonRows& months = read->lookup->months;
        // With months of ids 11, 12 and 15 in the server's order, 15 is opened. With none there is
        // no salary to fetch, and the employee's card is shown alone.
        salaryId = months.empty() ? std::nullopt : std::optional<qint64>(asInt(member(months.back(), "id")));
    }
    if (salaryId) {
        MonthSalary held = co_await local.hr().salary(*salaryId);
        if (asked.lookupCode) {
            // The code as the salary holds it, looked up as it is.
            const QString code = asText(member(held.record, "code"));
            if (self)
                self->code_->setText(code);
            // The lookup by code is what brings the employee and the list of months, so the first
            // load, which knows just a salary id, needs it after the salary. The field is filled
            // beforehand and keeps the code even if this lookup fails.
            read->lookup = lookupEmployee(co_await local.hr().salariesByCode(code));
        }
        read->salary = std::move(held);
    }
    co_return [self, read, salaryId] {
        if (!self)
            return;
        // Replaced only when a lookup was made; otherwise the employee and months already held
        // belong to the same person and stay.
        if (read->lookup) {
            self->employee_ = std::move(read->lookup->employee);
            self->months_ = std::move(read->lookup->months);
        }
        // Set together with the salary or emptied with it, so that reload() and editLine() never
        // work on the id of a salary that is no longer held.
        self->currentId_ = read->salary ? salaryId : std::nullopt;
        if (read->salary) {
            self->salary_ = std::move(read->salary->record);
            self->salaryLines_ = std::move(read->salary->lines);
            self->salaryPayments_ = std::move(read->salary->payments);
        } else {
            self->salary_.reset();
            self->salaryLines_.clear();
            self->salaryPayments_.clear();
        }
        self->showState();
    };
}

void SalaryEditScreen::start()
{
    // The page opens knowing a salary id and no employee, hence the extra lookup by the code found
    // in that salary.
    open(Asked{.salaryId = id_, .lookupCode = true});
}

// Throwing here ends read() before it has returned its function, so the employee, months and
// salary held by the page are not disturbed.
SalaryLookup SalaryEditScreen::lookupEmployee(SalaryLookup found)
{
    if (!found.employee)
        throw std::runtime_error("the lookup has no employee");
    return found;
}

void SalaryEditScreen::open(Asked asked)
{
    // Stored before the load starts, since the load takes its request from here. "Try again" on
    // the loading sign starts the same load and so repeats the last request.
    asked_ = std::move(asked);
    // A search starts afresh: the cards of the employee before go at once. A month chosen or a
    // reload keeps the salary on screen until the answer comes, and a failure is said over it.
    if (asked_.code)
        editor_->clear();
    runDetached(editor_->load());
}

QCoro::Task<void> SalaryEditScreen::reload()
{
    // Without a salary there is nothing to read again.
    if (!currentId_)
        co_return;
    // Asks by id without the code lookup: the lines and payments are refreshed while the employee
    // and the months stay. It is awaited, so an edit or deletion ends after its reload.
    asked_ = Asked{.salaryId = currentId_};
    co_await editor_->load();
}

// Brings the widgets in line with the members, and can be called at any time, also before the
// first load. The employee's card is made anew each time, while the two lists are kept and just
// hidden when there is no salary.
void SalaryEditScreen::showState()
{
    PickDropdown::Items items;
    for (const Json& month : months_)
        items.append({asInt(member(month, "id")), asText(member(month, "text"))});
    // The entries are replaced before the value is set, so that the id is chosen from the new
    // list.
    monthDrop_->setItems(items);
    monthDrop_->setValue(currentId_);

    // deleteLater() leaves the removal to the event loop. The array is emptied right after, so no
    // old card is put back into the column below.
    for (QWidget* card : cards_)
        card->deleteLater();
    cards_.clear();
    // These two say whether a salary is on screen and are set again by showLines() and
    // showPayments(). The tables themselves live on in lineList_ and paymentList_.
    lines_ = nullptr;
    payments_ = nullptr;
    if (employee_)
        cards_.append(employeeCard());
    if (salary_) {
        showLines();
        showPayments();
    }
    // Tested because the card does not exist until the first salary has been shown.
    if (linesCard_)
        linesCard_->setVisible(salary_.has_value());
    if (paymentsCard_)
        paymentsCard_->setVisible(salary_.has_value());
    // The employee's card stands above the lists.
    for (int at = 0; at < cards_.size(); ++at)
        below_->insertWidget(at, cards_[at]);
}

// Needs employee_ to be set, which showState() checks before calling. The card's month band
// depends on salary_ too, so it must be rebuilt when either changes.
QWidget* SalaryEditScreen::employeeCard() const
{
    auto* card = new Card;
    card->setObjectName(QStringLiteral("employeeCard"));
    auto* column = new QVBoxLayout(card);
    auto* name = se::plainText(asText(member(*employee_, "name")));
    name->setObjectName(QStringLiteral("employeeName"));
    name->setAlignment(Qt::AlignCenter);
    setTextStyle(name, TextRole::TitleLarge);
    column->addWidget(name);
    auto* rule = new QFrame;
    setSurface(rule, Surface::Divider);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    auto* grid = new QGridLayout;
    int at = 0;
    for (const auto& [label, key] : {std::pair{"Employee Code", "code"}, std::pair{"Designation", "designation"},
                                     std::pair{"Salary Type", "salaryType"}}) {
        auto* l = se::plainText(QString::fromLatin1(label));
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        auto* v = se::plainText(asText(member(*employee_, key)));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, at, 0);
        grid->addWidget(v, at, 1);
        ++at;
    }
    column->addLayout(grid);
    QString band = QStringLiteral("......");
    if (salary_) {
        // A salary whose month does not read as a date shows the current month in the band; the
        // dots stand for having no salary at all.
        const std::optional<QDate> month = writtenDay(member(*salary_, "forMonth"));
        band = monthLong(month ? *month : FieldClock::today());
    }
    auto* bandLabel = se::plainText(band);
    bandLabel->setObjectName(QStringLiteral("monthBand"));
    bandLabel->setAlignment(Qt::AlignCenter);
    setSurface(bandLabel, Surface::Inverse);
    setTextColor(bandLabel, ColorRole::OnInverseSurface);
    column->addWidget(bandLabel);
    return card;
}

// The table and its card are made for the first salary; later calls just give the table a new row
// source.
void SalaryEditScreen::showLines()
{
    const QPointer<SalaryEditScreen> self(this);
    if (!lineList_) {
        lineList_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Description"), QStringLiteral("Amount"),
                                   QStringLiteral("Actions")},
                                  QStringLiteral("No record found."));
        linesCard_ = new SectionCard(QStringLiteral("Employee Monthly Salary List"), lineList_);
        below_->addWidget(linesCard_);
    }
    lines_ = lineList_;
    // A row's cells are made from the lines the page keeps when the row is shown.
    lines_->setRowSource(int(salaryLines_.size()), [self](int i) -> GridTable::Row {
        // The row source looks at the member when a row is shown, not when it was set. If the
        // lines have been cut from five to three meanwhile, asking for index 4 gives an empty row
        // instead of reading past the end.
        if (!self || i >= int(self->salaryLines_.size()))
            return {};
        const Json& line = self->salaryLines_[std::size_t(i)];
        // Each action keeps its own copy of the line, so it still acts on the line the user saw
        // after a reload has replaced salaryLines_.
        std::vector<CellAction> actions{
            CellAction{.icon = QStringLiteral("edit_outlined"), .tooltip = QStringLiteral("Edit"),
                       .onTriggered = [self, line] {
                           if (self)
                               runDetached(self->editLine(line));
                       }},
            CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                       .onTriggered = [self, line] {
                           if (self)
                               runDetached(self->deleteLine(line));
                       },
                       .color = ColorRole::DangerFg}};
        return {serial(i), asText(member(line, "payHead")), moneyText(member(line, "amount")),
                TableCell::actionsOf(std::move(actions))};
    });
}

void SalaryEditScreen::showPayments()
{
    const QPointer<SalaryEditScreen> self(this);
    if (!paymentList_) {
        paymentList_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Date"), QStringLiteral("Voucher No"),
                                      QStringLiteral("Amount"), QStringLiteral("Actions")},
                                     QStringLiteral("No record found."));
        paymentsCard_ = new SectionCard(QStringLiteral("Payment history"), paymentList_);
        below_->addWidget(paymentsCard_);
    }
    payments_ = paymentList_;
    // A row's cells are made from the payments the page keeps when the row is shown.
    payments_->setRowSource(int(salaryPayments_.size()), [self](int i) -> GridTable::Row {
        if (!self || i >= int(self->salaryPayments_.size()))
            return {};
        const Json& payment = self->salaryPayments_[std::size_t(i)];
        // Editing needs just the id for the address of the payment's form; deleting takes the
        // whole payment, since the question also names its voucher.
        const qint64 id = asInt(member(payment, "id"));
        std::vector<CellAction> actions{
            CellAction{.icon = QStringLiteral("edit_outlined"), .tooltip = QStringLiteral("Edit"),
                       .onTriggered = [self, id] {
                           if (self)
                               self->go(QStringLiteral("/hr/payments/") + QString::number(id) + QStringLiteral("/edit"));
                       }},
            CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                       .onTriggered = [self, payment] {
                           if (self)
                               runDetached(self->deletePayment(payment));
                       },
                       .color = ColorRole::DangerFg}};
        return {serial(i), dateText(member(payment, "date")), asText(member(payment, "voucherNo")),
                moneyText(member(payment, "amount")), TableCell::actionsOf(std::move(actions))};
    });
}

// Opens the dialog for one line, saves its amount and reloads the salary if that succeeded. The
// ids and the api are copied first, so the save and the second read do not depend on the page
// still being there.
QCoro::Task<void> SalaryEditScreen::editLine(Json line)
{
    if (!api_ || !currentId_)
        co_return;
    QPointer<SalaryEditScreen> self(this);
    const AdminApi api = *api_;
    const qint64 salaryId = *currentId_;
    const qint64 lineId = asInt(member(line, "id"));
    // The line as last read: its amount goes back as loaded unless the user changed it. The
    // endpoint takes the amount alone, as a number (one loaded as text goes as the number).
    const auto read = std::make_shared<ReadRecord>(ReadRecord{line, se::lineValues(line)});
    FormSave save = [api, lineId, read](Json values) -> QCoro::Task<void> {
        const auto bodyOf = [](const Json& v) { return Json{{"amount", Money::typedOrZero(asText(member(v, "amount"))).json()}}; };
        Json body = editedBody(*read, values, bodyOf, EditKeys::Form);
        // An untouched amount comes back as it was loaded. If that was text, such as "1500", it is
        // turned into a number here.
        if (body["amount"].is_string())
            body["amount"] = Money::typedOrZero(asText(body["amount"])).json();
        AdminApi local = api;
        co_await local.hr().updateSalaryLine(lineId, std::move(body));
    };
    // The line as the salary now holds it; none once it has left the salary.
    const std::function<QCoro::Task<std::optional<Json>>()> readLine =
        [api, salaryId, lineId]() -> QCoro::Task<std::optional<Json>> {
        AdminApi local = api;
        const MonthSalary salary = co_await local.hr().salary(salaryId);
        // A salary can arrive with its lists failed. Without this the line would not be found
        // below and would be taken for one that has left the salary.
        if (salary.listsFault)
            std::rethrow_exception(salary.listsFault);
        for (const Json& held : salary.lines)
            if (asInt(member(held, "id")) == lineId)
                co_return held;
        co_return std::nullopt;
    };
    FreshValues reread = freshRecord(read, readLine, se::lineValues);
    const bool saved = co_await RecordForm::inDialog(
        this, QStringLiteral("Salary Amount Edit"), read->values,
        {.fields = [](const Json&) { return se::lineFields(); },
         // A typed amount that does not read as a number would be saved as 0; thousands
         // separators read.
         .check =
             [](const Json& values) {
                 return Money::refused(asText(member(values, "amount")))
                            ? FieldErrors{{QStringLiteral("amount"), Validators::kNotANumber}}
                            : FieldErrors{};
             },
         .save = save,
         .reread = reread,
         .savedMessage = QStringLiteral("Salary line updated.")},
        {.name = QStringLiteral("LineDialog")});
    // The dialog may have outlived the page, so self is tested before reload() uses any member. A
    // cancelled dialog changes nothing and causes no reload.
    if (saved && self)
        co_await reload();
}

// Asks first, then deletes by id; the action carries its own api and id and does not touch the
// page. The salary is read again only after a deletion that went through.
QCoro::Task<void> SalaryEditScreen::deleteLine(Json line)
{
    QPointer<SalaryEditScreen> self(this);
    const qint64 id = asInt(member(line, "id"));
    const PageApi api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.hr().deleteSalaryLine(id);
    };
    const std::optional<QString> done = QStringLiteral("Selected record has been deleted successfully.");
    const bool deleted =
        co_await deleteAfterAsking(this, {.record = asText(member(line, "payHead")),
                                          .question = QStringLiteral("Are you sure to remove selected record?"),
                                          .confirmLabel = QStringLiteral("Remove"),
                                          .send = action,
                                          .done = done});
    if (deleted && self)
        co_await reload();
}

// Works as deleteLine() does, for a payment. The whole salary is read again because the payments
// are delivered as part of it.
QCoro::Task<void> SalaryEditScreen::deletePayment(Json payment)
{
    QPointer<SalaryEditScreen> self(this);
    const qint64 id = asInt(member(payment, "id"));
    const PageApi api = api_;
    ServerAction action = [api, id]() -> QCoro::Task<void> {
        AdminApi local = apiIn(api);
        co_await local.hr().deleteSalaryPayment(id);
    };
    const std::optional<QString> done = QStringLiteral("Payment deleted.");
    const bool deleted =
        co_await deleteAfterAsking(this, {.record = QStringLiteral("Voucher ") + asText(member(payment, "voucherNo")),
                                          .question = QStringLiteral("Are you sure to remove selected record?"),
                                          .confirmLabel = QStringLiteral("Remove"),
                                          .send = action,
                                          .done = done});
    if (deleted && self)
        co_await reload();
}

void SalaryEditScreen::go(const QString& location)
{
    // A page that stands outside a router stays where it is.
    if (Router* router = Router::of(this))
        router->go(location);
}

}  // namespace zorvane
