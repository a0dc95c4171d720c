#pragma once
// What the result screen tests share: the scripted exam, subjects and held months behind the
// criteria picker, and choosing a class-section, subject, exam and month as a user would.

#include "../fees/fee_setup_fixture.h"

#include "shared/admin_ui/criteria_picker.h"

namespace zorvane::results_test {

using namespace zorvane::fees_test;

// Mid Term held in March 2025 (70) and April 2025 (71); Maths (30) and English (31).
inline void scriptCriteria(Fixture& f)
{
    f.server->onAdmin("GET", "exams", FakeReply::json(200, Json{{"exams", Json::array({Json{{"id", 7}, {"name", "Mid Term"}}})}}));
    f.server->onAdmin("GET", "lookups/subjects",
                      FakeReply::json(200, Json{{"items", Json::array({Json{{"subjectId", 30}, {"name", "Maths"}},
                                                                       Json{{"subjectId", 31}, {"name", "English"}}})}}));
    f.server->onAdmin("GET", "exams/held-months",
                      FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 70}, {"name", "March 2025"}},
                                                                       Json{{"id", 71}, {"name", "April 2025"}}})}}));
}

// Waits until the picker is there with its classes (and exams, when it shows them).
template <typename Screen>
void awaitPicker(Screen* screen)
{
    QTRY_VERIFY(screen->picker());
    if (screen->picker()->options().showClass)
        QTRY_VERIFY(screen->picker()->classLookups().has_value());
    if (screen->picker()->options().showExam)
        QTRY_VERIFY(!screen->picker()->exams().empty());
}

// Class and section "A", then the subject (when given and shown), the exam and the month
// (when shown).
inline void chooseSheet(CriteriaPicker* picker, const QString& className, const QString& subject = "Maths",
                        const QString& month = "March 2025")
{
    if (picker->classDrop()) {
        choose(picker->classDrop(), className);
        choose(picker->sectionDrop(), "A");
    }
    if (picker->subjectDrop() && !subject.isEmpty()) {
        QTRY_VERIFY(!picker->subjects().empty());
        choose(picker->subjectDrop(), subject);
    }
    if (picker->examDrop()) {
        choose(picker->examDrop(), "Mid Term");
        QTRY_VERIFY(!picker->months().empty());
        choose(picker->monthDrop(), month);
    }
}

}  // namespace zorvane::results_test
