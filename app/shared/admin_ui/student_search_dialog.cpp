#include "shared/admin_ui/student_search_dialog.h"

#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorvane {

namespace {

constexpr int kSearchDialogWidth = 420;

}  // namespace

// ---- StudentSearchDialog --------------------------------------------------------------------------

StudentSearchDialog::StudentSearchDialog(StudentSearch search, QWidget* parent)
    : QDialog(parent), search_(std::move(search))
{
    setWindowTitle(QStringLiteral("Student Name"));
    setModal(true);
    auto* column = new QVBoxLayout(this);

    auto* title = new QLabel(QStringLiteral("Student Name"), this);
    setTextStyle(title, TextRole::TitleLarge);
    column->addWidget(title);

    auto* content = new QWidget(this);
    content->setFixedWidth(kSearchDialogWidth);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    field_ = new AppTextField(QStringLiteral("Name, father name or Reg No (2 letters at least)"), 1, content);
    body->addWidget(field_);
    progress_ = progressLine(content);
    progress_->hide();
    body->addWidget(progress_);
    error_ = dangerText(content);
    body->addWidget(error_);
    list_ = new QListWidget(content);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    body->addWidget(list_, 1);
    column->addWidget(content, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    setButtonKind(cancel_, ButtonKind::Text);
    cancel_->setAutoDefault(false);
    actions->addWidget(cancel_);
    column->addLayout(actions);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(field_, &AppTextField::textEdited, this, [this](const QString& text) {
        const QString trimmed = text.trimmed();
        if (trimmed.size() >= 2)
            runDetached(go(trimmed));
    });
    connect(field_, &AppTextField::submitted, this, [this] { runDetached(go(field_->text().trimmed())); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    setFocusProxy(field_->input());
    field_->input()->setFocus();
}

void StudentSearchDialog::choose(int index)
{
    if (index < 0 || index >= int(rows_.size()))
        return;
    chosen_ = rows_[std::size_t(index)];
    accept();
}

void StudentSearchDialog::setBusy(bool busy)
{
    busy_ = busy;
    progress_->setVisible(busy);
}

QCoro::Task<void> StudentSearchDialog::go(QString text)
{
    const auto ticket = serial_.next();
    Alive<StudentSearchDialog> self(this);
    setBusy(true);
    error_->clear();
    error_->hide();
    const StudentSearch search = search_;

    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await search(text);
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    // A dialog that has closed changes nothing; an answer to an older search is dropped.
    if (!self || !self->isVisible() || !self->serial_.isLatest(ticket))
        co_return;
    self->setBusy(false);
    if (failure) {
        self->error_->setText(*failure);
        self->error_->show();
        co_return;
    }
    self->rows_ = std::move(rows);
    self->showRows();
}

void StudentSearchDialog::showRows()
{
    list_->clear();
    for (const Json& row : rows_) {
        auto* item = new QListWidgetItem(list_);
        auto* tile = new QWidget;
        auto* lines = new QVBoxLayout(tile);
        lines->setContentsMargins(Metrics::inputInset, 4, Metrics::inputInset, 4);
        lines->setSpacing(0);
        auto* title = new QLabel(asText(member(row, "registrationNo")) + QStringLiteral(" - ") + asText(member(row, "name")), tile);
        title->setTextFormat(Qt::PlainText);
        setTextStyle(title, TextRole::BodyMedium);
        auto* subtitle = new QLabel(asText(member(row, "fatherName")), tile);
        subtitle->setTextFormat(Qt::PlainText);
        setTextStyle(subtitle, TextRole::BodySmall);
        setTextColor(subtitle, ColorRole::Muted);
        lines->addWidget(title);
        lines->addWidget(subtitle);
        item->setSizeHint(tile->sizeHint());
        list_->setItemWidget(item, tile);
    }
}

}  // namespace zorvane
