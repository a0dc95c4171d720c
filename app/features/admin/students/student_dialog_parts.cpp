#include "features/admin/students/student_dialog_parts.h"

#include "core/endpoints/students_api.h"
#include "core/http/errors.h"
#include "core/support/async.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/keyboard.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"

#include <algorithm>
#include <memory>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zorvane {

namespace {

// The tick rows scroll inside a dialog beyond this height.
constexpr int kTickListHeight = 320;

}  // namespace

QString classSectionText(const ClassSectionOption& option)
{
    return option.className + QStringLiteral(" - ") + option.sectionName;
}

PickDropdown::Items classSectionItems(const ClassLookups& lookups)
{
    PickDropdown::Items items;
    for (const ClassSectionOption& option : lookups.classSections)
        items.append({option.id, classSectionText(option)});
    return items;
}

PickDropdown::Items sessionItems(const ClassLookups& lookups)
{
    PickDropdown::Items items;
    for (const auto& [id, text] : lookups.sessions)
        items.append({id, text});
    return items;
}

std::optional<ClassSectionOption> classSectionById(const ClassLookups& lookups, qint64 id)
{
    for (const ClassSectionOption& option : lookups.classSections)
        if (option.id == id)
            return option;
    return std::nullopt;
}

QCoro::Task<std::vector<StudentRow>> classSectionStudents(AdminApi api, ClassSectionOption option, int pageSize,
                                                          bool wholeClass)
{
    std::vector<StudentRow> rows;
    PageQuery query;
    query.pageSize = pageSize;
    query.filters.set(QStringLiteral("classId"), QString::number(option.classId));
    query.filters.set(QStringLiteral("sectionId"), QString::number(option.sectionId));
    for (;;) {
        PagedResult<StudentRow> page = co_await api.students().students(query);
        const bool empty = page.items.empty();
        for (StudentRow& row : page.items)
            rows.push_back(std::move(row));
        // A page without rows ends the load too, so a total the server miscounts cannot
        // keep it asking.
        if (!wholeClass || empty || std::int64_t(rows.size()) >= page.total)
            break;
        ++query.page;
    }
    co_return rows;
}

// ---- LookupsDialog ------------------------------------------------------------------------------

LookupsDialog::LookupsDialog(AdminApi api, const QString& title, int contentWidth, QWidget* parent)
    : QDialog(parent), api_(std::move(api))
{
    setWindowTitle(title);
    setModal(true);
    auto* column = new QVBoxLayout(this);

    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    setTextStyle(heading, TextRole::TitleLarge);
    column->addWidget(heading);

    stack_ = new QStackedWidget(this);
    stack_->setFixedWidth(contentWidth);

    spinner_ = new QWidget(stack_);
    auto* spinnerColumn = new QVBoxLayout(spinner_);
    auto* busy = progressLine(spinner_);
    busy->setAccessibleName(QStringLiteral("Loading"));
    spinnerColumn->addStretch();
    spinnerColumn->addWidget(busy);
    spinnerColumn->addStretch();
    stack_->addWidget(spinner_);

    loadError_ = dangerText(stack_);
    loadError_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(loadError_);

    formPage_ = new QWidget(stack_);
    auto* formOuter = new QVBoxLayout(formPage_);
    formOuter->setContentsMargins(0, 0, 0, 0);
    formColumn_ = new QVBoxLayout;
    formOuter->addLayout(formColumn_);
    error_ = dangerText(formPage_);
    formOuter->addWidget(error_);
    formOuter->addStretch();
    stack_->addWidget(formPage_);
    stack_->setCurrentWidget(spinner_);
    column->addWidget(stack_, 1);

    buttons_ = new QHBoxLayout;
    buttons_->addStretch();
    column->addLayout(buttons_);
}

void LookupsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Asked as the dialog opens, once the subclass is whole.
    if (!started_) {
        started_ = true;
        runDetached(loadLookups());
    }
}

bool LookupsDialog::isFormShown() const { return stack_->currentWidget() == formPage_; }

void LookupsDialog::reject()
{
    if (!isBusy() || held_)
        QDialog::reject();
}

GuardOptions LookupsDialog::holdUntilRead(std::function<QCoro::Task<void>()> read)
{
    const QPointer<LookupsDialog> self(this);
    GuardOptions options;
    options.holdIn = this;
    options.onHeld = [self](bool held) {
        if (!self)
            return;
        self->held_ = held;
        self->refresh();
    };
    std::function<QCoro::Task<void>()> afresh = [self, read]() -> QCoro::Task<void> {
        if (self)
            self->setError(std::nullopt);
        co_await read();
    };
    options.recheck = recheckThrough(this, std::move(afresh), error_);
    return options;
}

QPushButton* LookupsDialog::addButton(const QString& label, bool filled)
{
    auto* button = new QPushButton(label, this);
    setButtonKind(button, filled ? ButtonKind::Filled : ButtonKind::Text);
    button->setAutoDefault(false);
    if (filled)
        keys::markMainAction(button);
    buttons_->addWidget(button);
    return button;
}

void LookupsDialog::setError(const std::optional<QString>& text)
{
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

QCoro::Task<void> LookupsDialog::loadLookups()
{
    Alive<LookupsDialog> self(this);
    AdminApi api = api_;
    std::optional<ClassLookups> loaded;
    std::optional<QString> failure;
    try {
        loaded = co_await api.students().classLookups();
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!self)
        co_return;
    if (failure) {
        self->loadError_->setText(*failure);
        self->loadError_->show();
        self->stack_->setCurrentWidget(self->loadError_);
        self->refresh();
        co_return;
    }
    self->lookups_ = std::move(loaded);
    self->stack_->setCurrentWidget(self->formPage_);
    self->lookupsArrived();
    self->refresh();
}

QCheckBox* studentTick(const StudentRow& row, const QString& prefix, QWidget* parent)
{
    auto* tick = new QCheckBox(buttonText(row.name + QLatin1Char('\n') + row.registrationNo), parent);
    tick->setObjectName(prefix + QString::number(row.id));
    tick->setAccessibleName(row.name);
    tick->setAccessibleDescription(row.registrationNo);
    return tick;
}

void fitTickRows(QScrollArea* list)
{
    list->widget()->adjustSize();
    list->setFixedHeight(std::min(list->widget()->sizeHint().height(), kTickListHeight));
}

QScrollArea* tickRowList(QVBoxLayout*& column, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget;
    column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    scroll->setWidget(rows);
    fitTickRows(scroll);
    return scroll;
}

void clearTickRows(QList<QCheckBox*>& ticks)
{
    for (QCheckBox* tick : ticks)
        delete tick;
    ticks.clear();
}

QLabel* dialogNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, TextRole::BodySmall);
    setTextColor(label, ColorRole::Muted);
    return label;
}

QCoro::Task<std::optional<QString>> guardedRequest(QWidget* context, std::function<void(bool)> setBusy,
                                                   ServerAction request, std::optional<QString> done,
                                                   GuardOptions options)
{
    auto failure = std::make_shared<std::optional<QString>>();
    ServerAction action = [request, failure]() -> QCoro::Task<void> {
        ServerAction call = request;
        try {
            co_await call();
        } catch (const std::exception& e) {
            *failure = failureText(e);
            throw;
        } catch (...) {
            *failure = kGenericFailure;
            throw;
        }
    };
    options.done = std::move(done);
    const bool ok = co_await guarded(context, std::move(setBusy), std::move(action), std::move(options));
    if (ok)
        co_return std::nullopt;
    co_return failure->value_or(kGenericFailure);
}

}  // namespace zorvane
