#include "features/admin/settings/approve_app_screen.h"

#include "core/endpoints/settings_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/record_act.h"
#include "shared/admin_ui/staff_inputs.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/table_cells.h"
#include "shared/admin_ui/text_controller.h"

#include <QColor>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace zorvane {

namespace {

constexpr double kApprovalCommentWidth = 420;

// The decided chips keep these colours in both themes: office staff know them by sight.
constexpr QRgb kApprovedText = 0xFF0C5460;
constexpr QRgb kApprovedFill = 0xFFD1ECF1;
constexpr QRgb kRefusedText = 0xFF721C24;
constexpr QRgb kRefusedFill = 0xFFF8D7DA;

const char* const kApprovalMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The status chip of a row, drawn in its cell.
TableCell approvalChip(const Json& status)
{
    const QString text = applicationStatusText(status);
    if (status == Json(true))
        return TableCell::pillOf(text, QColor::fromRgba(kApprovedFill), QColor::fromRgba(kApprovedText));
    if (!status.is_null())
        return TableCell::pillOf(text, QColor::fromRgba(kRefusedFill), QColor::fromRgba(kRefusedText));
    return TableCell::pillOf(text, QColor(), QColor());  // the theme's plain chip
}

}  // namespace

QString applicationMonthText(const Json& value)
{
    const std::optional<QDate> date = writtenDay(value);
    if (!date || !date->isValid())
        return {};
    const QDate day = *date;
    return QString::fromLatin1(kApprovalMonths[day.month() - 1]) + QStringLiteral(", ") + QString::number(day.year());
}

QString applicationStatusText(const Json& status)
{
    if (status.is_null())
        return QStringLiteral("Pending");
    return status == Json(true) ? QStringLiteral("Approved") : QStringLiteral("Not Approved");
}

ApproveAppScreen::ApproveAppScreen(QWidget* parent)
    : QWidget(parent), list_(std::make_shared<RecordListHandle>()),
      comment_(new TextController({}, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Approve Application List"));
    column->addWidget(page);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    FieldBox* comment = hrText(comment_, QStringLiteral("Comments"),
                               {.hint = QStringLiteral("Comment for the next decision (optional)"),
                                .width = kApprovalCommentWidth});
    comment->child()->setObjectName(QStringLiteral("comment"));
    bodyColumn->addWidget(comment);
    // The list is made once the screen stands in the shell, since it loads at once.
    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(listHolder_);
    page->addChild(new SectionCard(QStringLiteral("Approve Application List"), body));
}

void ApproveAppScreen::start()
{
    RecordList::Options options;
    options.controller = list_;
    options.headers = {QStringLiteral("S.No"), QStringLiteral("Applicant"), QStringLiteral("From"),
                       QStringLiteral("To"), QStringLiteral("Action")};
    options.searchable = false;
    options.paged = false;
    const PageApi api = api_;
    options.loader = RecordList::wholeList([api]() -> QCoro::Task<JsonRows> {
        AdminApi local = apiIn(api);
        co_return co_await local.settings().applications();
    });
    const QPointer<ApproveAppScreen> self(this);
    options.rowBuilder = [self](const Json& row, int index) {
        return self ? self->rowOf(row, index) : std::vector<TableCell>{};
    };
    showOwnList(listHolder_, std::move(options), QStringLiteral("applicationList"));
}

std::optional<JsonRows> ApproveAppScreen::rows() const
{
    const RecordList* shown = list_->grid();
    return shown ? shown->rows() : std::nullopt;
}

std::vector<TableCell> ApproveAppScreen::rowOf(const Json& row, int index)
{
    // The chip and the two decisions are drawn in the cell, not made as widgets per row: the
    // current row's buttons are the ones the keyboard reaches.
    const QPointer<ApproveAppScreen> self(this);
    // One copy of the row for both decisions.
    const auto held = std::make_shared<const Json>(row);
    const auto decision = [self, held](bool approve) {
        return [self, held, approve] {
            if (self)
                runDetached(self->decide(*held, approve));
        };
    };
    TableCell action = approvalChip(member(row, "status"));
    action.actions = {CellAction{.tooltip = QStringLiteral("Approve"),
                                 .onTriggered = decision(true),
                                 .color = ColorRole::Success,
                                 .label = QStringLiteral("Approve")},
                      CellAction{.tooltip = QStringLiteral("Not Approve"),
                                 .onTriggered = decision(false),
                                 .color = ColorRole::Error,
                                 .label = QStringLiteral("Not Approve")}};
    return {QString::number(index + 1), asText(member(row, "employeeName")), applicationMonthText(member(row, "dateFrom")),
            applicationMonthText(member(row, "dateTo")), action};
}

QCoro::Task<void> ApproveAppScreen::decide(Json row, bool approve)
{
    const qint64 id = asInt(member(row, "id"));
    // Decisions are not asked about first, so a second press must not send the same one again.
    if (!api_ || list_->isActing(id))
        co_return;
    // The comment stays for the decisions after this one.
    const QString comment = comment_->text().trimmed();
    const PageApi api = api_;
    const ServerAction action = [api, id, approve, comment]() -> QCoro::Task<void> {
        AdminApi own = apiIn(api);
        co_await own.settings().decideApplication(id, approve, comment);
    };
    const std::optional<QString> done =
        approve ? QStringLiteral("Application is Approved.") : QStringLiteral("Application is not accepted.");
    // After an answer that was lost the applications are read again.
    co_await actOnRow(this, {.send = action, .done = done, .on = ListedRow{list_, id}});
}

}  // namespace zorvane
