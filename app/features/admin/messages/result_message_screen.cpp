#include "features/admin/messages/result_message_screen.h"

#include "core/endpoints/message_menu_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "theme/theme.h"

#include <QCheckBox>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr int kResultGap = 10;
constexpr int kRemarkWidth = 360;

const QString kResultHint = QStringLiteral("Choose the criteria and press View.");
const QString kNoResult = QStringLiteral("No Result found.");

// A list member of the result reply: absent or null counts as empty; anything else that is
// not a list fails the view.
const Json& resultList(const Json& reply, const char* key)
{
    static const Json empty = Json::array();
    const Json& value = member(reply, key);
    if (value.is_null())
        return empty;
    if (!value.is_array())
        throw TypeError(std::string("result table: \"") + key + "\" is not a list");
    return value;
}

}  // namespace

SendResultScreen::SendResultScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Sent Result"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    grid->setMinCellWidth(200);
    // The picker needs the shell's API and campuses: it joins once the screen is shown.
    auto* pickerBox = new QWidget;
    pickerHolder_ = new QVBoxLayout(pickerBox);
    pickerHolder_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Full);
    position_ = new QCheckBox(QStringLiteral("Include and Send Position"));
    grid->addWidget(position_, FormSpan::Normal);
    view_ = new SearchButton(QStringLiteral("View"), [this] { runDetached(view()); });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), form, view_));

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    table_ = new GridTable({}, kResultHint);
    bodyColumn->addWidget(table_);
    extras_ = new QWidget;
    auto* extrasColumn = new QVBoxLayout(extras_);
    extrasColumn->setContentsMargins(0, 0, 0, 0);
    extrasColumn->setSpacing(0);
    extrasColumn->addSpacing(kResultGap);
    remark_ = new AppTextField(QStringLiteral("Remark"));
    remark_->setMaximumWidth(kRemarkWidth);
    extrasColumn->addWidget(remark_);
    save_ = new QCheckBox(QStringLiteral("Save Mesage"));
    extrasColumn->addWidget(save_);
    bodyColumn->addWidget(extras_);
    send_ = new SpinnerButton(QStringLiteral("Send Result"), QStringLiteral("send_outlined"));
    setButtonKind(send_, ButtonKind::Filled);
    page->addChild(new SectionCard(QStringLiteral("Send Result"), body, send_));
    showRows();

    const QPointer<SendResultScreen> self(this);
    MessageSendOptions sending;
    sending.body = [self] { return self ? self->body() : Json::object(); };
    sending.check = [self]() -> FieldErrors {
        if (!self || self->selection_.isEmpty() || !self->rows_ || !self->viewed_)
            return {{QStringLiteral("regNos"), QStringLiteral("Please select at least one student before continue")}};
        return {};
    };
    sending.send = [](AdminApi api, Json body) -> QCoro::Task<QString> {
        co_return co_await api.messageMenu().sendResult(body);
    };
    // The school writes the result messages itself: the check counts today's.
    sending.typedMessage = false;
    sending_ = messageSender(this, send_, std::move(sending));
}

void SendResultScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    AdminApi* shellApi = apiOf(this);
    if (!shellApi)
        return;
    api_ = *shellApi;
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    options.showExam = true;
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    pickerHolder_->addWidget(picker_);
}

void SendResultScreen::setBusy(bool on)
{
    busy_ = on;
    view_->setBusy(on);
}

Json SendResultScreen::body() const
{
    Json regNos = Json::array();
    for (int index : selection_.order()) {
        if (!rows_ || index >= rows_->size())
            continue;
        const QStringList& row = rows_->at(index);
        regNos.push_back((row.isEmpty() ? QString() : row.first()).toStdString());
    }
    return Json{{"campusId", viewed_ ? viewed_->campusId : 0},
                {"examHeldId", viewed_ ? viewed_->examHeldId : 0},
                {"regNos", regNos},
                {"remarks", remark_->text().trimmed().toStdString()},
                {"showPosition", position_->isChecked()},
                {"save", save_->isChecked()}};
}

void SendResultScreen::showRows()
{
    const bool any = rows_ && !rows_->isEmpty();
    send_->setVisible(any);
    extras_->setVisible(any);
    table_->setEmptyText(rows_ ? kNoResult : kResultHint);
    table_->setHeaders(columns_);
    std::vector<GridTable::Row> lines;
    for (const QStringList& row : rows_.value_or(QList<QStringList>{})) {
        GridTable::Row cells;
        for (const QString& cell : row)
            cells.push_back(cell);
        // A short row still fills every column.
        for (qsizetype i = row.size(); i < columns_.size(); ++i)
            cells.push_back(QString());
        lines.push_back(std::move(cells));
    }
    table_->setRows(std::move(lines));
    const QPointer<SendResultScreen> self(this);
    table_->setSelection(
        selection_.asSet(),
        [self](int index, bool on) {
            if (!self)
                return;
            self->selection_.toggle(index, on);
            self->table_->setSelectedRows(self->selection_.asSet());
        },
        [self](bool on) {
            if (!self)
                return;
            self->selection_.all(int(self->rows_.value_or(QList<QStringList>{}).size()), on);
            self->table_->setSelectedRows(self->selection_.asSet());
        });
}

QCoro::Task<void> SendResultScreen::view()
{
    if (!api_)
        co_return;
    if (!criteria_.campusId || !criteria_.classId || !criteria_.sectionId || !criteria_.examHeldId) {
        showSnack(this, QStringLiteral("Please select campus, class, section and exam before continue"), true);
        co_return;
    }
    const Viewed viewed{*criteria_.campusId, *criteria_.examHeldId};
    const qint64 classId = *criteria_.classId;
    const qint64 sectionId = *criteria_.sectionId;
    const bool position = position_->isChecked();
    const auto ticket = serial_.next();
    const QPointer<SendResultScreen> self(this);
    const auto setBusy = [self](bool on) {
        if (self)
            self->setBusy(on);
    };
    const AdminApi api = *api_;
    const TextAction action = [self, api, viewed, classId, sectionId, position, ticket]() -> QCoro::Task<QString> {
        AdminApi local = api;
        const Json reply =
            co_await local.messageMenu().resultTable(viewed.campusId, classId, viewed.examHeldId, sectionId, position);
        QStringList columns;
        for (const Json& title : resultList(reply, "columns"))
            columns.append(asText(title));
        QList<QStringList> rows;
        for (const Json& row : resultList(reply, "rows")) {
            if (!row.is_array())
                throw TypeError("result table: a row is not a list");
            QStringList cells;
            for (const Json& cell : row)
                cells.append(asText(cell));
            rows.append(cells);
        }
        const qsizetype count = rows.size();
        if (self && self->serial_.isLatest(ticket)) {
            self->columns_ = std::move(columns);
            self->rows_ = std::move(rows);
            self->viewed_ = viewed;
            self->selection_.clear();
            self->showRows();
            // Rows just viewed hold nothing to send yet.
            self->sending_->startAgain();
        }
        co_return count == 0 ? kNoResult : QString::number(count) + QStringLiteral(" results.");
    };
    co_await searchGuarded(this, setBusy, action);
}

}  // namespace zorvane
