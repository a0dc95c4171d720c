/*
 * Lists the students whose result is missing for a chosen exam, class, subject and campus. start()
 * adds the picker, which works on criteria_, and pressing Load copies those criteria into listed_,
 * from which the list's loader reads. Keeping the two apart lets the user change the picker
 * without altering what the lines on screen stand for. Nothing here writes to the server.
 */
#include "features/admin/exams/result_missing_screen.h"

#include "core/endpoints/exams_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"

#include <QLabel>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

const QString kMissingBeforeLoad = QStringLiteral("Choose the criteria and press Load.");
const QString kMissingNone = QStringLiteral("No student is missing a result.");

}  // namespace

// Lays out both cards. criteriaBox_ stays empty for now, because the picker needs the API and is
// added in start().
ResultMissingScreen::ResultMissingScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Result Missing Student"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    criteriaBox_ = new QVBoxLayout(criteria);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    loadButton_ = new SearchButton(QStringLiteral("Load"), [this] { load(); });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria, loadButton_));

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    prompt_ = new QLabel(kMissingBeforeLoad);
    prompt_->setObjectName(QStringLiteral("prompt"));
    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setWordWrap(true);
    prompt_->setForegroundRole(QPalette::PlaceholderText);
    bodyColumn->addWidget(prompt_);
    listHolder_ = new QWidget;
    bodyColumn->addWidget(listHolder_);
    page->addChild(new SectionCard(QStringLiteral("Student List"), body));
}

// Dereferences api_, so it may run only once pageStart_ has the API ready.
void ResultMissingScreen::start()
{
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSubject = true;
    options.showExam = true;
    // A change of the criteria only redraws: the lines stay until the next load.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    criteriaBox_->addWidget(picker_);
}

std::optional<JsonRows> ResultMissingScreen::lines() const
{
    const RecordList* list = list_->grid();
    return list ? list->rows() : std::nullopt;
}

// Checks the choice, fixes it as the listed criteria and shows the list for it. A refused press
// changes nothing: earlier lines and their criteria stay.
void ResultMissingScreen::load()
{
    const Criteria chosen = criteria_;
    // The request takes all four ids, so one that is not chosen stops the load here.
    if (!chosen.examHeldId || !chosen.classId || !chosen.subjectId || !chosen.campusId) {
        showSnack(this, QStringLiteral("Choose the campus, class, subject, exam and month."), true);
        return;
    }
    *listed_ = chosen;
    // Hidden at the first accepted Load and not shown again; from then on an empty answer is
    // explained by the list's own text.
    prompt_->hide();
    const auto make = [&]() {
        RecordList::Options options;
        options.headers = {QStringLiteral("Reg. No"), QStringLiteral("Name"), QStringLiteral("Campus"),
                           QStringLiteral("Class"), QStringLiteral("Marks")};
        options.emptyText = kMissingNone;
        options.firstLoadSearched = true;
        const PageApi api = api_;
        // The loader shares this object and does not copy the criteria, so a list that stays from
        // an earlier Load asks for the newest ones.
        const std::shared_ptr<Criteria> listed = listed_;
        options.loader = RecordList::wholeList([api, listed]() -> QCoro::Task<JsonRows> {
            AdminApi local = apiIn(api);
            const Criteria asked = *listed;
            // The zeros only unwrap the optionals: load() stores criteria in listed_ after all
            // four are known to be set.
            co_return co_await local.exams().resultMissing(asked.examHeldId.value_or(0), asked.classId.value_or(0),
                                                           asked.subjectId.value_or(0), asked.campusId.value_or(0));
        });
        // The last cell is a fixed "0" and is not read from the answer.
        options.rowBuilder = [](const Json& line, int) -> std::vector<TableCell> {
            return {asText(member(line, "registrationNo")), asText(member(line, "studentName")),
                    asText(member(line, "campusName")), asText(member(line, "className")), QStringLiteral("0")};
        };
        return options;
    };
    showOwnListFor(listHolder_, list_, make, QStringLiteral("missingList"));
}

}  // namespace zorvane
