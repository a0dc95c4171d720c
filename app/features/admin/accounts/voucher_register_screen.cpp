/*
 * Lists the vouchers of one kind page by page, with filters for the days, the ledger and the
 * number. The constructor builds the page without data; start() then loads the ledger choices and
 * makes the list, and belongs after the screen is placed in the shell. What the user sets in the
 * filters is kept apart from criteria_, which the list's loader reads: search() copies one into
 * the other and starts the list over. The rows are built by rowOf(), whose edit and delete actions
 * lead to the voucher's form or ask before removing it.
 */
#include "features/admin/accounts/voucher_register_screen.h"

#include "core/endpoints/path_segment.h"
#include "core/models/json_values.h"
#include "features/admin/accounts/accounts_common.h"
#include "shared/admin_ui/action_buttons.h"
#include "features/admin/router.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/paged_table_controller.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/record_screen.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kVoucherRegisterDateWidth = 200;
constexpr double kVoucherRegisterPickWidth = 220;

// A cell amount: a number as it is, a text read as a decimal number, anything else 0.
QString voucherRegisterAmount(const Json& row, const char* key) { return accountsMoney(asNum(member(row, key))); }

QString voucherRegisterDate(const Json& row)
{
    // A missing or unreadable day leaves the cell empty, and the row is still listed.
    const auto date = writtenDay(member(row, "voucherDate"));
    return date ? dmy(*date) : QString();
}

}  // namespace

VoucherRegisterScreen::VoucherRegisterScreen(VoucherKind kind, QWidget* parent)
    : QWidget(parent), kind_(kind), list_(std::make_shared<RecordListHandle>())
{
    auto* criteria = new QWidget;
    auto* grid = new FormGrid(criteria);
    fromBox_ = new DateBox(QStringLiteral("From Date"), kVoucherRegisterDateWidth);
    fromBox_->setObjectName(QStringLiteral("fromDate"));
    // An invalid date leaves this end of the range open. The change only reaches the list with the
    // next search().
    connect(fromBox_, &DateBox::changed, this, [this](QDate date) {
        from_ = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    });
    grid->addWidget(new FormCell(spanForWidth(kVoucherRegisterDateWidth), fromBox_));
    toBox_ = new DateBox(QStringLiteral("To Date"), kVoucherRegisterDateWidth);
    toBox_->setObjectName(QStringLiteral("toDate"));
    connect(toBox_, &DateBox::changed, this, [this](QDate date) {
        to_ = date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    });
    grid->addWidget(new FormCell(spanForWidth(kVoucherRegisterDateWidth), toBox_));
    ledger_ = new PickDropdown(QStringLiteral("Bank/Cash"), kVoucherRegisterPickWidth);
    ledger_->setObjectName(QStringLiteral("ledgerId"));
    // Until loadLedgers() is done, "All" is the sole choice. Its id -1 stands for no ledger
    // filter.
    ledger_->setItems({{-1, QStringLiteral("All")}});
    ledger_->setValue(-1);
    connect(ledger_, &PickDropdown::changed, this, [this](qint64 id) { ledgerId_ = id; });
    // Qt reports index -1 when no entry of the combo box is selected. The filter then has to fall
    // back to -1 itself, or the ledger chosen before would stay in force unseen.
    connect(ledger_->comboBox(), &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            ledgerId_ = -1;  // cleared: all ledgers
    });
    // Without its ledgers the filter offers "All" alone, and says why under it.
    ledgerFailure_ = new ChoiceFailure;
    grid->addWidget(new FormCell(spanForWidth(kVoucherRegisterPickWidth), accountsColumn({ledger_, ledgerFailure_})));
    number_ = new AppTextField(QStringLiteral("Voucher No"));
    number_->setObjectName(QStringLiteral("voucherNo"));
    // Submitting the number does the same as the Search button.
    connect(number_, &AppTextField::submitted, this, [this] { search(); });
    grid->addWidget(new FieldBox(kVoucherRegisterPickWidth, number_));
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] { search(); });
    searchButton_->setObjectName(QStringLiteral("searchButton"));

    // The list is made once the screen stands in the shell, since it loads at once.
    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    QPushButton* add = actionButton(QStringLiteral("Add New Record"), QStringLiteral("add_circle"), ButtonKind::Filled);
    add->setObjectName(QStringLiteral("addNew"));
    connect(add, &QPushButton::clicked, this, [this] { go(QStringLiteral("/accounts/%1/new").arg(kind_.path())); });

    auto* page = new SectionPage(kind_.registerTitle());
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria, searchButton_));
    page->addChild(new SectionCard(kind_.registerTitle(), listHolder_, add));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
}

// Meant to be called once: each call adds another RecordList to listHolder_.
void VoucherRegisterScreen::start()
{
    // Runs beside the list, so the vouchers do not wait for the ledger choices, nor the choices
    // for the vouchers.
    runDetached(loadLedgers());

    const QPointer<VoucherRegisterScreen> self(this);
    RecordList::Options options;
    options.controller = list_;
    // The filters above take the place of the list's own search, so the loader ignores the text it
    // is given.
    options.searchable = false;
    options.pageSize = kAccountsPageSize;
    QStringList headers{QStringLiteral("S.No"), QStringLiteral("Voucher Date"), QStringLiteral("Voucher No"),
                        QStringLiteral("Cash/Bank")};
    // The headers must keep the order in which rowOf() fills its cells: a journal has Debit and
    // Credit where other kinds have the one Amount.
    if (kind_ == VoucherKind::journal)
        headers << QStringLiteral("Debit") << QStringLiteral("Credit");
    else
        headers << QStringLiteral("Amount");
    headers << QStringLiteral("Action");
    options.headers = headers;
    const VoucherKind kind = kind_;
    // Reads criteria_ at each load and not the filters themselves, so paging stays within the last
    // search while the user is already changing a filter. Both api and criteria are copied before
    // the wait, as the screen may go away during it.
    options.loader = [self, kind](QString, int page, int) -> QCoro::Task<Json> {
        PageApi api = self ? self->api_ : PageApi();
        const Criteria criteria = self ? self->criteria_ : Criteria{};
        Json reply = co_await apiIn(api).accounts().voucherRegister(kind, criteria.from, criteria.ledgerId, page,
                                                                        criteria.to, criteria.number);
        co_return reply;
    };
    // The plain this is enough here: the list sits in the screen's own layout and is destroyed
    // with it.
    options.rowBuilder = [this](const Json& row, int index) { return rowOf(row, index); };
    auto* shown = new RecordList(std::move(options));
    shown->setObjectName(QStringLiteral("voucherList"));
    listHolder_->layout()->addWidget(shown);
}

std::optional<JsonRows> VoucherRegisterScreen::rows() const
{
    // There is no list before start(), so its rows are then unknown (nullopt) and not an empty
    // set.
    const RecordList* shown = list_->grid();
    return shown ? shown->rows() : std::nullopt;
}

int VoucherRegisterScreen::page() const
{
    const RecordList* shown = list_->grid();
    // Counts from 1, also while there is no list.
    return shown ? shown->page() : 1;
}

RecordList* VoucherRegisterScreen::list() const { return list_->grid(); }

QCoro::Task<void> VoucherRegisterScreen::loadLedgers()
{
    const PageApi api = api_;
    // Kept as a named local, like the choices below, so that it lives in this coroutine's frame
    // until fill() has finished with it.
    const std::function<QCoro::Task<ChoiceFailure::Choices>()> read = [api]() -> QCoro::Task<ChoiceFailure::Choices> {
        PageApi local = api;
        const AccountLookups lookups = co_await apiIn(local).accounts().accountLookups();
        ChoiceFailure::Choices choices;
        for (const auto& [id, name] : lookups.bankCash)
            choices.append({id, name});
        co_return choices;
    };
    const QString prefix;
    // "All" is passed along with the ledgers read, so the choice with id -1 that the screen starts
    // on is still there after the fill.
    const ChoiceFailure::Choices all{{-1, QStringLiteral("All")}};
    co_await ledgerFailure_->fill(ledger_, read, prefix, all);
}

void VoucherRegisterScreen::search()
{
    // Set before the list starts over, because the loader takes its filters from here. Without a
    // list yet, they are kept for its first load.
    criteria_ = Criteria{from_, to_, ledgerId_, number_->text()};
    if (RecordList* shown = list_->grid())
        runDetached(shown->startOver());
}

std::vector<TableCell> VoucherRegisterScreen::rowOf(const Json& row, int index)
{
    const QPointer<VoucherRegisterScreen> self(this);
    // Numbers run on across pages: with 20 rows to a page, the first row (index 0) of page 2 gets
    // 20 + 0 + 1 = 21. The cast comes before the multiplication, so a high page number cannot
    // overflow an int.
    const std::int64_t serial = std::int64_t(page() - 1) * kAccountsPageSize + index + 1;
    const qint64 id = asInt(member(row, "id"));
    const PageApi api = api_;
    const VoucherKind kind = kind_;
    // The handle is shared, so the delete action can still reload the list through its own copy.
    const auto list = list_;
    TableCell action = TableCell::editDeleteOnce(
        this,
        [self, kind, id]() -> QCoro::Task<void> {
            if (self)
                self->go(QStringLiteral("/accounts/%1/%2").arg(kind.path()).arg(id));
            co_return;
        },
        [self, list, api, kind, id, number = asText(member(row, "voucherNo"))]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            // The request holds its own values and no pointer to the screen, so it can finish even
            // if the screen is closed meanwhile.
            ServerAction remove = [api, kind, id]() -> QCoro::Task<void> {
                PageApi local = api;
                co_await apiIn(local).accounts().deleteVoucher(kind, id);
            };
            co_await deleteAfterAsking(self, {.record = QStringLiteral("Voucher No ") + number,
                                              .send = std::move(remove),
                                              .done = QStringLiteral("Deleted"),
                                              .reload = [list] { return list->reload(); },
                                              .listed = {list, id}});
        });
    // One cell for each header set in start(), in the same order.
    std::vector<TableCell> line{QString::number(serial), voucherRegisterDate(row), asText(member(row, "voucherNo")),
                                asText(member(row, "ledgerName"))};
    if (kind_ == VoucherKind::journal) {
        line.push_back(voucherRegisterAmount(row, "debit"));
        line.push_back(voucherRegisterAmount(row, "credit"));
    } else {
        line.push_back(voucherRegisterAmount(row, "amount"));
    }
    line.push_back(action);
    return line;
}

void VoucherRegisterScreen::go(const QString& location)
{
    // Without a router around the screen, nothing happens.
    if (Router* router = Router::of(this))
        router->go(location);
}

}  // namespace zorvane
