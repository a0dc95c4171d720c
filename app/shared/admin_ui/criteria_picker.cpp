#include "shared/admin_ui/criteria_picker.h"

#include "core/models/json_values.h"
#include "core/endpoints/students_api.h"
#include "core/http/errors.h"
#include "shared/admin_ui/first_paint.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/status_lines.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace zorvane {

const QString CriteriaPicker::kAllSectionsText = QStringLiteral("All Sections");

namespace {

QString idText(qint64 id) { return QString::number(id); }

// id to text of a loaded list: the id member taken whole, the name as text.
PickDropdown::Items itemsOf(const JsonRows& rows, const char* idKey)
{
    PickDropdown::Items items;
    for (const Json& row : rows)
        items.append({asInt(member(row, idKey)), asText(member(row, "name"))});
    return items;
}

// Shows `items` with `value` chosen (no choice when the value is not among them).
void present(PickDropdown* drop, const PickDropdown::Items& items, std::optional<qint64> value)
{
    if (!drop)
        return;
    drop->setItems(items);
    drop->setValue(value);
}

}  // namespace

CriteriaPicker::CriteriaPicker(AdminApi api, QList<AdminCampus> campuses, Criteria& criteria,
                               std::function<void()> onChanged, Options options, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), campuses_(std::move(campuses)), criteria_(criteria),
      onChanged_(std::move(onChanged)), options_(options)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(FormGrid::kSpacing));
    grid_ = new QWidget(this);
    auto* grid = new FormGrid(grid_);
    grid->setMinCellWidth(kDropWidth);
    column->addWidget(grid_);

    campusDrop_ = addDrop(QStringLiteral("Campus"), &CriteriaPicker::campusChosen);
    if (options_.showClass)
        classDrop_ = addDrop(QStringLiteral("Class"), &CriteriaPicker::classChosen);
    if (options_.showSection)
        sectionDrop_ = addDrop(QStringLiteral("Section"), &CriteriaPicker::sectionChosen);
    if (options_.showSubject)
        subjectDrop_ = addDrop(QStringLiteral("Subject"), &CriteriaPicker::subjectChosen);
    if (options_.showExam) {
        examDrop_ = addDrop(QStringLiteral("Exam"), &CriteriaPicker::examChosen);
        monthDrop_ = addDrop(QStringLiteral("Month"), &CriteriaPicker::monthChosen);
    }

    // Read through this line, the class and section lists say that they are loading or why
    // they could not be read, as every other choice list does.
    classesLine_ = new ChoiceFailure({}, this);
    classesLine_->setObjectName(QStringLiteral("classesLine"));
    column->addWidget(classesLine_);

    // The exams, months and subjects say why they could not be read the same way.
    listsLine_ = new ChoiceFailure([this] { readFailedAgain(); }, this);
    listsLine_->setObjectName(QStringLiteral("listsLine"));
    column->addWidget(listsLine_);

    if (!criteria_.campusId && !campuses_.isEmpty())
        criteria_.campusId = campuses_.first().id;
    // The screen learns of the campus chosen above once the picker is on screen.
    runAfterFirstPaint(this, [this] { changed(); });
    rebuild();
}

PickDropdown* CriteriaPicker::addDrop(const QString& caption, void (CriteriaPicker::*handler)(qint64))
{
    auto* drop = new PickDropdown(caption, kDropWidth, grid_);
    grid_->layout()->addWidget(drop);
    connect(drop, &PickDropdown::changed, this, [this, handler](qint64 id) {
        (this->*handler)(id);
        rebuild();
        changed();  // last: the screen may replace the picker from here
    });
    return drop;
}

void CriteriaPicker::start()
{
    if (options_.showClass || options_.showSection)
        runDetached(loadClassLookups());
    if (options_.showExam)
        runDetached(loadExams());
    loadSubjects();
    if (criteria_.examId)
        loadMonths(true);  // a preset exam month stays
}

// ---- loads ------------------------------------------------------------------------------------

QCoro::Task<void> CriteriaPicker::loadClassLookups()
{
    const QPointer<CriteriaPicker> self(this);
    const AdminApi api = api_;
    const std::function<void(const ClassLookups&)> show = [self](const ClassLookups& loaded) {
        if (!self)
            return;
        self->lookups_ = loaded;
        self->rebuild();
        self->sync();
    };
    ChoiceFailure* line = classesLine_;
    co_await zorvane::loadClassLookups(line, api, show);
}

QCoro::Task<void> CriteriaPicker::loadExams()
{
    QPointer<CriteriaPicker> alive(this);
    AdminApi api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        const Json answer = co_await api.getMap(QStringLiteral("exams"));
        rows = rowsOf(answer, "exams");
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!alive)
        co_return;
    if (failure) {
        fail(*failure, ExamsFailed);
        co_return;
    }
    exams_ = std::move(rows);
    rebuild();
}

void CriteriaPicker::loadSubjects()
{
    // Whatever subject load is under way, and the subjects shown, are for a campus or class
    // no longer chosen: none of them may be picked for the new one.
    subjectsSerial_.invalidate();
    if (!subjects_.empty()) {
        subjects_.clear();
        rebuild();
    }
    if (options_.showSubject && criteria_.classId && criteria_.campusId)
        runDetached(fetchSubjects(*criteria_.classId, *criteria_.campusId));
}

QCoro::Task<void> CriteriaPicker::fetchSubjects(qint64 classId, qint64 campusId)
{
    QueryMap query{{QStringLiteral("classId"), idText(classId)}, {QStringLiteral("campusId"), idText(campusId)}};
    return fetchRows(QStringLiteral("lookups/subjects"), std::move(query), subjectsSerial_, &CriteriaPicker::subjects_,
                     &Criteria::subjectId, "subjectId");
}

// Loads one list of the picker; only the reply of the latest load of that list is kept. A
// chosen value that the new list lacks is cleared and reported.
QCoro::Task<void> CriteriaPicker::fetchRows(QString path, QueryMap query, RequestSerial& serial,
                                            JsonRows CriteriaPicker::*target,
                                            std::optional<qint64> Criteria::*chosen, const char* idKey)
{
    const auto ticket = serial.next();
    QPointer<CriteriaPicker> alive(this);
    AdminApi api = api_;
    JsonRows rows;
    std::optional<QString> failure;
    try {
        const Json answer = co_await api.getMap(std::move(path), std::move(query));
        rows = rowsOf(answer, "items");
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    if (!alive || !serial.isLatest(ticket))
        co_return;  // a later choice has the say
    if (failure) {
        fail(*failure, target == &CriteriaPicker::subjects_ ? SubjectsFailed : MonthsFailed);
        co_return;
    }
    std::optional<qint64>& value = criteria_.*chosen;
    bool listed = !value;
    for (const Json& row : rows)
        listed = listed || asInt(member(row, idKey)) == *value;
    this->*target = std::move(rows);
    if (!listed)
        value.reset();
    rebuild();
    if (!listed)
        changed();  // last: the screen may replace the picker from here
}

void CriteriaPicker::loadMonths(bool keep)
{
    if (!keep)
        criteria_.examHeldId.reset();
    // The months shown are those of an exam or campus no longer chosen.
    monthsSerial_.invalidate();
    if (!months_.empty()) {
        months_.clear();
        rebuild();
    }
    if (criteria_.examId && criteria_.campusId)
        runDetached(fetchMonths(*criteria_.examId, *criteria_.campusId));
}

QCoro::Task<void> CriteriaPicker::fetchMonths(qint64 examId, qint64 campusId)
{
    QueryMap query{{QStringLiteral("examId"), idText(examId)}, {QStringLiteral("campusId"), idText(campusId)}};
    return fetchRows(QStringLiteral("exams/held-months"), std::move(query), monthsSerial_, &CriteriaPicker::months_,
                     &Criteria::examHeldId, "id");
}

void CriteriaPicker::fail(const QString& message, Failed which)
{
    error_ = message;
    failed_ |= which;
    listsLine_->setFailure(message);
    rebuild();
}

void CriteriaPicker::readFailedAgain()
{
    const unsigned failed = std::exchange(failed_, 0u);
    error_.reset();
    if (failed & ExamsFailed)
        runDetached(loadExams());
    if (failed & SubjectsFailed)
        loadSubjects();
    if (failed & MonthsFailed)
        loadMonths(true);
}

QLabel* CriteriaPicker::errorLabel() const { return listsLine_->messageLabel(); }

void CriteriaPicker::sync()
{
    criteria_.classSectionId.reset();
    if (!lookups_ || !criteria_.campusId || !criteria_.classId || !criteria_.sectionId
        || *criteria_.sectionId == kAllSections)
        return;
    for (const ClassSectionOption& option : lookups_->classSections) {
        if (option.campusId == *criteria_.campusId && option.classId == *criteria_.classId
            && option.sectionId == *criteria_.sectionId)
            criteria_.classSectionId = option.id;  // the last match wins
    }
}

void CriteriaPicker::changed()
{
    if (onChanged_)
        onChanged_();
}

void CriteriaPicker::putBack(const Criteria& before)
{
    const bool subjectsFollow = before.campusId != criteria_.campusId || before.classId != criteria_.classId;
    const bool monthsFollow = before.campusId != criteria_.campusId || before.examId != criteria_.examId;
    criteria_ = before;
    if (subjectsFollow) {
        loadSubjects();
        criteria_.subjectId = before.subjectId;
    }
    if (monthsFollow)
        loadMonths(true);
    sync();
    rebuild();
}

// ---- choices ----------------------------------------------------------------------------------

void CriteriaPicker::campusChosen(qint64 id)
{
    criteria_.campusId = id;
    criteria_.classId.reset();
    criteria_.sectionId.reset();
    criteria_.subjectId.reset();
    criteria_.examHeldId.reset();
    sync();
    loadSubjects();
    loadMonths();  // the exam stays; its months are those of the new campus
}

void CriteriaPicker::classChosen(qint64 id)
{
    criteria_.classId = id;
    criteria_.sectionId.reset();
    criteria_.subjectId.reset();
    sync();
    loadSubjects();
}

void CriteriaPicker::sectionChosen(qint64 id)
{
    criteria_.sectionId = id;
    sync();
}

void CriteriaPicker::subjectChosen(qint64 id)
{
    criteria_.subjectId = id;
}

void CriteriaPicker::examChosen(qint64 id)
{
    criteria_.examId = id;
    loadMonths();
}

void CriteriaPicker::monthChosen(qint64 id)
{
    criteria_.examHeldId = id;
}

// ---- display ----------------------------------------------------------------------------------

void CriteriaPicker::rebuild()
{
    PickDropdown::Items campusItems;
    for (const AdminCampus& campus : campuses_)
        campusItems.append({campus.id, campus.name});
    present(campusDrop_, campusItems, criteria_.campusId);

    if (classDrop_) {
        // The classes of the chosen campus (of every campus while none is chosen), where their
        // first class-section stands.
        ClassLookups ofCampus;
        if (lookups_) {
            for (const ClassSectionOption& option : lookups_->classSections)
                if (!criteria_.campusId || option.campusId == *criteria_.campusId)
                    ofCampus.classSections.append(option);
        }
        PickDropdown::Items items;
        for (const auto& [id, name] : ofCampus.classes())
            items.append({id, name});
        present(classDrop_, items, criteria_.classId);
    }

    if (sectionDrop_) {
        PickDropdown::Items items;
        if (lookups_ && criteria_.classId && criteria_.campusId) {
            for (const ClassSectionOption& option : lookups_->sectionsOf(*criteria_.classId))
                if (option.campusId == *criteria_.campusId)
                    items.append({option.sectionId, option.sectionName});
        }
        if (options_.allSections)
            items.append({kAllSections, kAllSectionsText});
        present(sectionDrop_, items, criteria_.sectionId);
    }

    present(subjectDrop_, itemsOf(subjects_, "subjectId"), criteria_.subjectId);
    present(examDrop_, itemsOf(exams_, "id"), criteria_.examId);
    present(monthDrop_, itemsOf(months_, "id"), criteria_.examHeldId);
}

}  // namespace zorvane
