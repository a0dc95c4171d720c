/*
 * Shows an employee's pay slip for a month and copies it as text. The criteria are kept in
 * employeeId_ and month_ until showAsked() fixes them in asked_ and starts the editor's load. The
 * load fetches the slip, turns it into rows with slipLines(), and then hands both to the window,
 * where slip_ is set and showSlip() builds the card. showState() derives the error text and the
 * Copy button from error_ and slip_, so it has to follow a change of either. copy() writes its own
 * shorter text from slip_ through paySlipText().
 */
#include "features/admin/salaries/pay_slip_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/models/money.h"
#include "core/support/async.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/fee_receipt_dialog.h"
#include "shared/admin_ui/month_field.h"
#include "shared/admin_ui/campus_drop.h"
#include "shared/admin_ui/employee_selector.h"
#include "shared/admin_ui/clipboard.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/numbers.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "theme/theme.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace zorvane {

namespace {
namespace pay_slip {

constexpr double kMonthWidth = 200;

// Used for both the card and the copied text, so the two agree: type 0 or less is a deduction, 1
// or more an addition.
QString lineKind(const Json& line)
{
    return asInt(member(line, "type")) < 1 ? QStringLiteral("Deduction") : QStringLiteral("Addition");
}

QString money(const Json& slip, const char* key) { return moneyText(member(slip, key)); }

// When rowsOf() throws, the slip counts as having no such rows, so the rest of it can still be
// shown.
JsonRows rowsOrNone(const Json& slip, const char* key)
{
    try {
        return rowsOf(slip, key);
    } catch (const std::exception&) {
        return {};
    }
}

QLabel* plainLabel(const QString& text, bool bold)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setWeight(QFont::ExtraBold);
        label->setFont(font);
    }
    return label;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// The slip's lines as shown, one under the other: the particulars, the salary lines, the net
// salary, the deduction for absences and what is payable when there is one, the payments and
// their total when there are any, and the balance; rules part the particulars, the payments
// and the balance from what stands above them.
std::vector<LabelValueList::Line> slipLines(const Json& slip)
{
    std::vector<LabelValueList::Line> lines;
    // Works once per setting: the next row added takes the rule above it and clears the flag. Set
    // it just before the row that opens a new group.
    bool rule = false;
    const auto row = [&lines, &rule](QString label, QString value, bool bold = false) {
        lines.push_back({std::move(label), std::move(value), bold, rule});
        rule = false;
    };
    // Each of these gets a row even when its value is empty, so the top of the slip has the same
    // ten rows for every employee.
    const std::pair<const char*, const char*> particulars[]{
        {"Campus", "campus"},           {"Employee Code", "code"},      {"Name", "name"},
        {"Father's Name", "fatherName"}, {"Designation", "designation"}, {"NIC", "cnic"},
        {"Salary Type", "salaryType"},  {"Salary Package", "package"},  {"Bank Name", "bankName"},
        {"A/c No", "bankAccountNumber"}};
    for (const auto& [label, key] : particulars)
        row(QString::fromUtf8(label), asText(member(slip, key)));
    rule = true;
    const JsonRows salaryLines = rowsOrNone(slip, "lines");
    const JsonRows payments = rowsOrNone(slip, "payments");
    // At most five more rows follow besides the salary lines and payments: net, deduction,
    // payable, total paid and balance. With 3 salary lines and 2 payments this reserves 10 + 3 + 2
    // + 6 = 21 places for at most 20 rows, so the vector does not grow again.
    lines.reserve(lines.size() + salaryLines.size() + payments.size() + 6);
    for (const Json& line : salaryLines)
        row(asText(member(line, "description")) + QStringLiteral(" (") + lineKind(line) + u')',
            moneyText(member(line, "amount")));
    row(QStringLiteral("Net Salary"), money(slip, "net"), true);
    // A deduction that is missing or does not read as money counts as zero, and zero gives neither
    // this row nor the payable one.
    if (Money::of(member(slip, "deduction")).value_or(Money()) > Money()) {
        // The amount comes from the slip and nothing is worked out here; the words on free
        // absences are fixed text. The minus sign is only put in front of the formatted amount.
        row(QStringLiteral("Deduction for absences (") + asText(member(slip, "absents"))
                + QStringLiteral(" absents/leaves, first 3 free)"),
            QStringLiteral("-") + money(slip, "deduction"));
        row(QStringLiteral("Payable"), money(slip, "payable"), true);
    }
    if (!payments.empty()) {
        // The rule is set outside the loop, so it stands above the first payment only.
        rule = true;
        for (const Json& payment : payments) {
            // A date that cannot be read leaves its place empty, and the payment is listed all the
            // same.
            const std::optional<QDate> date = writtenDay(member(payment, "date"));
            // Only a JSON true marks an advance; a missing mark reads as a regular payment.
            const bool advance = member(payment, "advance") == Json(true);
            row((date ? dmy(*date) : QString()) + QStringLiteral("  ") + asText(member(payment, "voucherNo"))
                    + QStringLiteral("  ")
                    + (advance ? QStringLiteral("Advance Payment") : QStringLiteral("Regular payment")),
                moneyText(member(payment, "amount")));
        }
        // The total is the slip's own figure, not a sum of the rows above, and it is shown only
        // when there are payments. The balance below is likewise taken as given.
        row(QStringLiteral("Total Paid"), money(slip, "paid"), true);
    }
    rule = true;
    row(QStringLiteral("Balance"), money(slip, "balance"), true);
    return lines;
}

}  // namespace pay_slip
}  // namespace

namespace ps = pay_slip;

// Writes the slip as plain text, each line ending in a line break. It is shorter than slipLines():
// of the particulars it keeps name, code and designation, it leaves out the payable amount and the
// single payments, and it gives the paid total even when there are none. The two are built
// separately, so a new row in one does not appear in the other.
QString paySlipText(const Json& slip)
{
    QString text;
    const auto line = [&text](const QString& s) { text += s + u'\n'; };
    line(QStringLiteral("Pay Slip - ") + asText(member(slip, "monthText")));
    line(asText(member(slip, "name")) + QStringLiteral(" (") + asText(member(slip, "code")) + QStringLiteral(") - ")
         + asText(member(slip, "designation")));
    for (const Json& l : ps::rowsOrNone(slip, "lines"))
        line(asText(member(l, "description")) + QStringLiteral(" (") + ps::lineKind(l) + QStringLiteral("): ")
             + moneyText(member(l, "amount")));
    line(QStringLiteral("Net Salary: ") + ps::money(slip, "net"));
    if (Money::of(member(slip, "deduction")).value_or(Money()) > Money())
        line(QStringLiteral("Deduction for absences: -") + ps::money(slip, "deduction"));
    line(QStringLiteral("Paid: ") + ps::money(slip, "paid"));
    line(QStringLiteral("Balance: ") + ps::money(slip, "balance"));
    return text;
}

// Reads a month text by adding a first day: "2025-03" becomes "2025-03-01" and gives 1 March 2025.
// A month that is missing, empty or unreadable gives the current one, so the result is a first of
// the month in each case.
QDate paySlipMonth(const std::optional<QString>& month)
{
    const QDate today = FieldClock::today();
    const QDate current(today.year(), today.month(), 1);
    if (!month || month->isEmpty())
        return current;
    const std::optional<QDate> date = writtenDay(Json((*month + QStringLiteral("-01")).toStdString()));
    if (!date)
        return current;
    const QDate d = *date;
    return QDate(d.year(), d.month(), 1);
}

PaySlipScreen::PaySlipScreen(std::optional<qint64> employeeId, std::optional<QString> month,
                             std::optional<qint64> campusId, QWidget* parent)
    : QWidget(parent), campusId_(campusId), employeeId_(employeeId), month_(paySlipMonth(month))
{
    auto* criteria = new QWidget;
    auto* column = new QVBoxLayout(criteria);
    column->setContentsMargins(0, 0, 0, 0);
    auto* formBody = new QWidget;
    auto* form = new FormGrid(formBody);
    monthField_ = new MonthField(QStringLiteral("Month"), month_, ps::kMonthWidth);
    monthField_->setObjectName(QStringLiteral("month"));
    // A new month is only kept and shown in the field; the slip on screen stays until Show is
    // pressed.
    connect(monthField_, &MonthField::changed, this, [this](QDate m) {
        month_ = m;
        monthField_->setValue(month_);
    });
    form->addWidget(monthField_);
    // The selector needs the shell's API: it is put here once the screen is shown.
    auto* selectorBox = new QWidget;
    selectorHolder_ = new QVBoxLayout(selectorBox);
    selectorHolder_->setContentsMargins(0, 0, 0, 0);
    form->addWidget(selectorBox, FormSpan::Full);
    column->addWidget(formBody);
    errorLabel_ = new QLabel;
    errorLabel_->setObjectName(QStringLiteral("error"));
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    setTextColor(errorLabel_, ColorRole::DangerFg);
    column->addWidget(errorLabel_);

    copy_ = actionButton(QStringLiteral("Copy"), QStringLiteral("content_copy"), ButtonKind::Outlined);
    copy_->setObjectName(QStringLiteral("copy"));
    connect(copy_, &QPushButton::clicked, this, [this] { copy(); });
    show_ = actionButton(QStringLiteral("Show"), QStringLiteral("search"), ButtonKind::Filled);
    show_->setObjectName(QStringLiteral("show"));
    connect(show_, &QPushButton::clicked, this, [this] { showAsked(); });

    // The slip loads under the kit's loading sign, and a failure says so with "Try again" in
    // its place.
    auto* slipArea = new QWidget;
    slipHolder_ = new QVBoxLayout(slipArea);
    slipHolder_->setContentsMargins(0, 0, 0, 0);
    // editor_ is not set yet at this point, because the editor itself needs this sign. The
    // callback reads the member only when a retry is asked for, by which time the constructor has
    // set it.
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); });
    sign->setObjectName(QStringLiteral("slipSign"));

    auto* page = new SectionPage(QStringLiteral("Pay Slip"),
                                 {new SectionCard(QStringLiteral("Pay Slip"), criteria, actionRow({copy_, show_})),
                                  sign, slipArea});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    const QPointer<PaySlipScreen> self(this);
    RecordEditorOptions options;
    // The slip of the employee and month of the last Show.
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        // A load needs a choice fixed by showAsked(); without one, or once the screen is gone, it
        // ends as a failure.
        if (!self || !self->asked_)
            throw ApiException(kGenericFailure);
        // The employee and month are copied out before the wait. They come from asked_ and not
        // from the criteria, so a retry asks for the same slip even if the fields have changed
        // since.
        const auto [employeeId, month] = *self->asked_;
        AdminApi api = apiIn(self->api_);
        // The slip and its lines are taken apart beside the window.
        using Shown = std::pair<Json, std::vector<LabelValueList::Line>>;
        // The conversion given to paySlip() works on the JSON alone and must not touch a widget,
        // as it runs away from the window. The shared pointer lets the returned function be copied
        // without copying a long slip.
        auto shown = std::make_shared<Shown>(co_await api.hr().paySlip<Shown>(
            employeeId, hrMonth(month), [](const Json& slip) { return Shown(slip, ps::slipLines(slip)); }));
        co_return [self, shown] {
            if (!self)
                return;
            // slip_ is set first: showSlip() builds no card without it, and showState() shows the
            // Copy button by it. Both parts are moved out of the shared result, so this function
            // can be applied only once.
            self->slip_ = std::move(shown->first);
            self->showSlip(std::move(shown->second));
            self->showState();
        };
    };
    editor_ = new RecordEditor(this, slipArea, sign, std::move(options));
    // No slip has been asked for yet, so the editor starts out cleared; showState() then hides the
    // error label and the Copy button.
    editor_->clear();
    showState();
}

// Completes the criteria once the screen is shown. A campus given to the constructor is kept, and
// otherwise the first one is taken; the selector is made after that so that it starts with the
// campus.
void PaySlipScreen::start()
{
    if (!campusId_)
        campusId_ = firstCampus(this);
    if (!api_)
        return;
    selector_ = new EmployeeSelector(*api_, campusId_, employeeId_);
    connect(selector_, &EmployeeSelector::changed, this,
            [this](std::optional<qint64> campusId, std::optional<qint64> employeeId) {
                // The choice is kept and handed back to the selector, but nothing loads before
                // Show.
                campusId_ = campusId;
                employeeId_ = employeeId;
                selector_->setChoice(campusId_, employeeId_);
            });
    selectorHolder_->addWidget(selector_);
    // A screen opened for a given employee shows the slip at once, without a press of Show.
    if (employeeId_)
        showAsked();
}

// Starts a new slip from the current criteria. The old slip is removed before the request goes
// out, so the former employee's figures do not stay on screen during the load or after a failure.
void PaySlipScreen::showAsked()
{
    if (!employeeId_) {
        // Nothing is asked; a slip on screen stays.
        error_ = QStringLiteral("Choose an employee.");
        showState();
        return;
    }
    error_.reset();
    // slip_ has to be empty before showSlip() is called, which then only takes the old card away.
    slip_.reset();
    showSlip({});
    // The load reads asked_, so it must be set before load() starts. It also keeps this request
    // apart from later changes to the fields.
    asked_ = std::pair(*employeeId_, month_);
    // The slip before goes at once: the loading sign stands in its place.
    editor_->clear();
    showState();
    runDetached(editor_->load());
}

// Copies the slip on screen, which can differ from the criteria when these were changed after
// Show.
void PaySlipScreen::copy()
{
    if (!slip_)
        return;
    Clipboard::current().setText(paySlipText(*slip_));
    showSnack(this, kCopiedReceipt);
}

void PaySlipScreen::showState()
{
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    copy_->setVisible(slip_.has_value());
}

// Replaces the card with one for slip_, or only removes it when there is no slip. The rows come
// ready made from the load, while the heading is read from slip_.
void PaySlipScreen::showSlip(std::vector<LabelValueList::Line> lines)
{
    if (slipCard_) {
        // The card is deleted once control is back in the event loop; the pointer is cleared at
        // once so that a second call does not reach the old card.
        slipCard_->deleteLater();
        slipCard_ = nullptr;
    }
    if (!slip_)
        return;
    auto* card = new Card;
    card->setObjectName(QStringLiteral("slip"));
    auto* column = new QVBoxLayout(card);
    auto* heading = ps::plainLabel(QStringLiteral("Pay Slip - ") + asText(member(*slip_, "monthText")), true);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setAlignment(Qt::AlignCenter);
    setTextStyle(heading, TextRole::TitleLarge);
    column->addWidget(heading);
    column->addWidget(ps::divider());
    // The slip's lines painted over a model: a slip of thousands of lines and payments is laid
    // out in the time of the lines in sight.
    auto* list = new LabelValueList(std::move(lines), card);
    list->setObjectName(QStringLiteral("slipLines"));
    list->setAccessibleName(QStringLiteral("Pay Slip"));
    column->addWidget(list);
    slipCard_ = card;
    slipHolder_->addWidget(card);
}

}  // namespace zorvane
