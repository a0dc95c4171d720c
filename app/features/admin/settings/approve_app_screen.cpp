#include "features/admin/settings/approve_app_screen.h"

#include "core/endpoints/settings_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "features/admin/staff/staff_inputs.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/text_controller.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zorvane {

namespace {

constexpr double kApprovalCommentWidth = 420;
constexpr int kApprovalActionGap = 6;

// The decided chips keep these colours in both themes: office staff know them by sight.
constexpr QRgb kApprovedText = 0xFF0C5460;
constexpr QRgb kApprovedFill = 0xFFD1ECF1;
constexpr QRgb kRefusedText = 0xFF721C24;
constexpr QRgb kRefusedFill = 0xFFF8D7DA;

const char* const kApprovalMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

Pill* approvalChip(const Json& status)
{
    const QString text = applicationStatusText(status);
    if (status == Json(true))
        return new Pill(text, QColor::fromRgba(kApprovedFill), QColor::fromRgba(kApprovedText));
    if (!status.is_null())
        return new Pill(text, QColor::fromRgba(kRefusedFill), QColor::fromRgba(kRefusedText));
    auto* plain = new Pill(text, colorOf(ColorRole::SurfaceContainerHighest), colorOf(ColorRole::OnSurface));
    kit::followTheme(plain, [plain] {
        plain->setColors(colorOf(ColorRole::SurfaceContainerHighest), colorOf(ColorRole::OnSurface));
    });
    return plain;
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

ApproveAppScreen::ApproveAppScreen(QWidget* parent) : QWidget(parent), comment_(new TextController({}, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Approve Application List"));
    column->addWidget(page);

    error_ = dangerText(nullptr);
    error_->setObjectName(QStringLiteral("loadError"));
    page->addChild(error_);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    FieldBox* comment = hrText(comment_, QStringLiteral("Comments"),
                               {.hint = QStringLiteral("Comment for the next decision (optional)"),
                                .width = kApprovalCommentWidth});
    comment->child()->setObjectName(QStringLiteral("comment"));
    bodyColumn->addWidget(comment);
    loading_ = new LoadSign([this] { runDetached(load()); });
    bodyColumn->addWidget(loading_);
    table_ = new GridTable({QStringLiteral("S.No"), QStringLiteral("Applicant"), QStringLiteral("From"),
                            QStringLiteral("To"), QStringLiteral("Action")});
    table_->hide();
    bodyColumn->addWidget(table_);
    page->addChild(new SectionCard(QStringLiteral("Approve Application List"), body));
}

void ApproveAppScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    runDetached(load());
}

void ApproveAppScreen::showRows()
{
    if (!rows_)
        return;
    std::vector<GridTable::Row> cells;
    int position = 0;
    for (const Json& row : *rows_) {
        TableCell action = TableCell::control([this, row]() -> QWidget* {
            auto* cell = new QWidget;
            auto* flow = new FlowLayout(cell, kApprovalActionGap, kApprovalActionGap);
            flow->setContentsMargins(0, 0, 0, 0);
            flow->setLineAlignment(Qt::AlignVCenter);  // the chip on the buttons' line
            flow->addWidget(approvalChip(member(row, "status")));
            auto* approve = actionButton(QStringLiteral("Approve"), QString(), ButtonKind::Success);
            auto* refuse = actionButton(QStringLiteral("Not Approve"), QString(), ButtonKind::Danger);
            connect(approve, &QPushButton::clicked, this, [this, row] { runDetached(decide(row, true)); });
            connect(refuse, &QPushButton::clicked, this, [this, row] { runDetached(decide(row, false)); });
            flow->addWidget(approve);
            flow->addWidget(refuse);
            return cell;
        });
        cells.push_back({QString::number(++position), asText(member(row, "employeeName")),
                         applicationMonthText(member(row, "dateFrom")), applicationMonthText(member(row, "dateTo")),
                         action});
    }
    table_->setRows(std::move(cells));
    loading_->setDone();
    table_->show();
}

QCoro::Task<void> ApproveAppScreen::load()
{
    const auto ticket = serial_.next();
    Alive<ApproveAppScreen> self(this);
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        if (!api)
            throw ClientError("the screen is not inside a shell");
        rows = co_await api->settings().applications();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    lastFailure_ = failure;
    if (failure) {
        // Before the first rows, the failure stands in their place with "Try again"; after
        // them, a later successful load leaves the message standing.
        if (!rows_) {
            loading_->setFailed(*failure);
            co_return;
        }
        error_->setText(*failure);
        error_->show();
        co_return;
    }
    rows_ = std::move(rows);
    showRows();
}

QCoro::Task<void> ApproveAppScreen::decide(Json row, bool approve)
{
    const qint64 id = asInt(member(row, "id"));
    // Decisions are not asked about first, so a second press must not send the same one again.
    if (!api_ || deciding_.contains(id))
        co_return;
    // The comment stays for the decisions after this one.
    const QString comment = comment_->text().trimmed();
    const AdminApi api = *api_;
    const ServerAction action = [api, id, approve, comment]() -> QCoro::Task<void> {
        AdminApi own = api;
        co_await own.settings().decideApplication(id, approve, comment);
    };
    const std::optional<QString> done =
        approve ? QStringLiteral("Application is Approved.") : QStringLiteral("Application is not accepted.");
    Alive<ApproveAppScreen> self(this);
    const auto busy = busyFor(this, &ApproveAppScreen::deciding_, id);
    GuardOptions options;
    options.done = done;
    // Held on a lost answer until the applications have been read again.
    options.recheck = recheckThrough(this, &ApproveAppScreen::load, &ApproveAppScreen::lastFailure_);
    const bool decided = co_await guarded(this, busy, action, options);
    if (decided && self)
        runDetached(load());
}

}  // namespace zorvane
