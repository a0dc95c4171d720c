#include "features/admin/exams/result_missing_screen.h"

#include "core/endpoints/exams_api.h"
#include "core/models/json_values.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

const QString kMissingBeforeLoad = QStringLiteral("Choose the criteria and press Load.");
const QString kMissingNone = QStringLiteral("No student is missing a result.");

}  // namespace

ResultMissingScreen::ResultMissingScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Result Missing Student"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    criteriaBox_ = new QVBoxLayout(criteria);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    loadButton_ = new SearchButton(QStringLiteral("Load"), [this] {
        sayCount_ = true;
        runDetached(load());
    });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria, loadButton_));

    failureLabel_ = new QLabel;
    failureLabel_->setObjectName(QStringLiteral("loadFailure"));
    failureLabel_->setTextFormat(Qt::PlainText);
    failureLabel_->setWordWrap(true);
    setTextColor(failureLabel_, ColorRole::DangerFg);
    failureLabel_->hide();
    page->addChild(failureLabel_);

    table_ = new GridTable({QStringLiteral("Reg. No"), QStringLiteral("Name"), QStringLiteral("Campus"),
                            QStringLiteral("Class"), QStringLiteral("Marks")},
                           kMissingBeforeLoad);
    page->addChild(new SectionCard(QStringLiteral("Student List"), table_));
}

void ResultMissingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    if (!api_)
        return;
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSubject = true;
    options.showExam = true;
    // A change of the criteria only redraws: the lines stay until the next load.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    criteriaBox_->addWidget(picker_);
}

void ResultMissingScreen::setLoading(bool loading)
{
    loading_ = loading;
    loadButton_->setBusy(loading);
}

void ResultMissingScreen::showList()
{
    failureLabel_->setText(failure_.value_or(QString()));
    failureLabel_->setVisible(failure_.has_value());
    if (!lines_)
        return;
    table_->setEmptyText(kMissingNone);
    std::vector<GridTable::Row> rows;
    for (const Json& line : *lines_)
        rows.push_back({asText(member(line, "registrationNo")), asText(member(line, "studentName")),
                        asText(member(line, "campusName")), asText(member(line, "className")),
                        QStringLiteral("0")});
    table_->setRows(std::move(rows));
}

QCoro::Task<void> ResultMissingScreen::load()
{
    // Only a press of Search says what it found, not a reload after a save.
    const bool sayCount = std::exchange(sayCount_, false);
    if (loading_)
        co_return;
    const Criteria chosen = criteria_;
    if (!chosen.examHeldId || !chosen.classId || !chosen.subjectId || !chosen.campusId) {
        showSnack(this, QStringLiteral("Choose the campus, class, subject, exam and month."), true);
        co_return;
    }
    const auto ticket = serial_.next();
    Alive<ResultMissingScreen> self(this);
    setLoading(true);
    failure_.reset();
    showList();
    std::optional<AdminApi> api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        rows = co_await usableApi(api).exams().resultMissing(*chosen.examHeldId, *chosen.classId, *chosen.subjectId,
                                                              *chosen.campusId);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    setLoading(false);
    if (!serial_.isLatest(ticket))
        co_return;
    failure_ = failure;
    if (!failure)
        lines_ = std::move(rows);
    showList();
    if (sayCount && !failure)
        sayFound(this, std::int64_t(lines_->size()));
}

}  // namespace zorvane
