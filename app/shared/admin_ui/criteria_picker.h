#pragma once
// The row of drop-downs with which the attendance, exam, result, homework and message screens
// choose what they work on: campus, class, section (or all sections), subject, exam and the
// month the exam was held. Every choice goes straight into the screen's Criteria; the choices
// that depend on it are reset, the lists it needs are loaded, and the screen is told.

#include "core/endpoints/admin_api.h"
#include "core/models/admin_models.h"
#include "core/models/json.h"
#include "core/models/student_models.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_start.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;

namespace zorvane {

class ChoiceFailure;
class PickDropdown;

// What a screen works on; owned by the screen, changed in place by its CriteriaPicker. All
// none at first; a screen may preset some (an exam and its month) before the picker starts.
struct Criteria {
    std::optional<qint64> campusId;
    std::optional<qint64> classId;
    std::optional<qint64> sectionId;  // -1: all sections
    std::optional<qint64> subjectId;
    std::optional<qint64> examId;
    std::optional<qint64> examHeldId;  // the exam month: the id of the exam held
    // The class-section that campus, class and section pick out; none while one of them is
    // missing, for all sections, and while the classes have not arrived.
    std::optional<qint64> classSectionId;

    bool operator==(const Criteria&) const = default;
};

class CriteriaPicker : public QWidget {
    Q_OBJECT
public:
    // Which drop-downs show. The campus drop-down shows in any case.
    struct Options {
        bool showCampus = true;
        bool showClass = false;
        bool showSection = false;
        bool allSections = false;  // offer "All Sections" (-1) as the last section
        bool showSubject = false;  // and load the subjects of the chosen class
        bool showExam = false;     // exam and month, and load the exams
    };

    static constexpr double kDropWidth = 200;
    static constexpr qint64 kAllSections = -1;
    static const QString kAllSectionsText;  // "All Sections"

    // `criteria` must outlive the picker. A campus is chosen at once when none is set (the
    // first of `campuses`); the lists load when the picker is first shown, and `onChanged`
    // runs once after its first frame and then after every choice.
    CriteriaPicker(AdminApi api, QList<AdminCampus> campuses, Criteria& criteria, std::function<void()> onChanged,
                   Options options, QWidget* parent = nullptr);

    const Criteria& criteria() const { return criteria_; }
    // Puts back criteria chosen before (a change the user took back, keeping the work typed for
    // them): the drop-downs show them again and the lists that follow from them are read for
    // them. The screen is not told: it never left them.
    void putBack(const Criteria& before);
    const Options& options() const { return options_; }

    // What has been loaded.
    const std::optional<ClassLookups>& classLookups() const { return lookups_; }
    const JsonRows& subjects() const { return subjects_; }
    const JsonRows& exams() const { return exams_; }
    const JsonRows& months() const { return months_; }
    // The message of the latest failed load of the subjects, exams or months, said under the
    // drop-downs with "Try again", which reads the failed lists again and clears it.
    const std::optional<QString>& errorText() const { return error_; }
    // The line under the drop-downs for the classes and sections: a busy line while they load,
    // what failed and "Try again" when they could not be read.
    ChoiceFailure* classesLine() const { return classesLine_; }

    // The drop-downs; nullptr for those not shown.
    PickDropdown* campusDrop() const { return campusDrop_; }
    PickDropdown* classDrop() const { return classDrop_; }
    PickDropdown* sectionDrop() const { return sectionDrop_; }
    PickDropdown* subjectDrop() const { return subjectDrop_; }
    PickDropdown* examDrop() const { return examDrop_; }
    PickDropdown* monthDrop() const { return monthDrop_; }
    QLabel* errorLabel() const;
    ChoiceFailure* listsLine() const { return listsLine_; }

private:
    // The user's choices.
    void campusChosen(qint64 id);
    void classChosen(qint64 id);
    void sectionChosen(qint64 id);
    void subjectChosen(qint64 id);
    void examChosen(qint64 id);
    void monthChosen(qint64 id);

    void start();
    QCoro::Task<void> loadClassLookups();
    QCoro::Task<void> loadExams();
    void loadSubjects();
    QCoro::Task<void> fetchSubjects(qint64 classId, qint64 campusId);
    void loadMonths(bool keep = false);
    QCoro::Task<void> fetchMonths(qint64 examId, qint64 campusId);
    QCoro::Task<void> fetchRows(QString path, QueryMap query, RequestSerial& serial, JsonRows CriteriaPicker::*target,
                                std::optional<qint64> Criteria::*chosen, const char* idKey);
    void sync();
    // The lists whose latest load failed, read again by "Try again".
    enum Failed : unsigned { ExamsFailed = 1, SubjectsFailed = 2, MonthsFailed = 4 };
    void fail(const QString& message, Failed which);
    void readFailedAgain();
    void rebuild();
    void changed();

    PickDropdown* addDrop(const QString& caption, void (CriteriaPicker::*handler)(qint64));

    AdminApi api_;
    QList<AdminCampus> campuses_;
    Criteria& criteria_;
    std::function<void()> onChanged_;
    Options options_;

    std::optional<ClassLookups> lookups_;
    JsonRows subjects_;
    JsonRows exams_;
    JsonRows months_;
    std::optional<QString> error_;
    unsigned failed_ = 0;
    RequestSerial subjectsSerial_;
    RequestSerial monthsSerial_;
    PageStart pageStart_{this, [this] { start(); }};

    QWidget* grid_ = nullptr;
    PickDropdown* campusDrop_ = nullptr;
    PickDropdown* classDrop_ = nullptr;
    PickDropdown* sectionDrop_ = nullptr;
    PickDropdown* subjectDrop_ = nullptr;
    PickDropdown* examDrop_ = nullptr;
    PickDropdown* monthDrop_ = nullptr;
    ChoiceFailure* listsLine_ = nullptr;
    ChoiceFailure* classesLine_ = nullptr;
};

}  // namespace zorvane
