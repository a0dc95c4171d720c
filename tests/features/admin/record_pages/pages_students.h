/*
 * Describes the student, parent and class pages as rows of data, with functions where a page needs
 * clicks or a second user. The class row drives the page through its widgets to add a section. The
 * two edit rows let another user write a marker text into one field while this user edits a
 * different one, then look for that marker in the body this user sends. No state is shared between
 * those functions: the literal text links them, so it has to match in both places.
 */
#pragma once
// The students pages in the table of record pages: one row per page (see record_page.h).

#include "features/admin/record_pages/record_page.h"
#include "features/admin/students/classes_screen.h"

#include <QDialog>
#include <QList>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace zorvane::testing {

inline QList<RecordPage> studentsPages()
{
    return {
        {.name = "Students", .location = "/students", .title = "Students", .list = "students"},
        {.name = "Parents", .location = "/parents", .title = "Parents", .list = "parents"},
        {.name = "Online Applications",
         .location = "/students/applications",
         .title = "Online admission applications",
         .list = "students/applications"},
        // A section added to Nursery, the first class, from the choice its card offers.
        {.name = "Classes",
         .location = "/classes",
         .title = "Classes",
         .list = "classes",
         .save = "classes/1/sections",
         .act = [](QWidget* page) {
             auto* screen = qobject_cast<ClassesScreen*>(page);
             QVERIFY(screen);
             // The view and its cards may appear late, so both pointers are polled before use.
             QTRY_VERIFY(screen->classesView() && screen->classesView()->cardsView());
             ClassCardsView* cards = screen->classesView()->cardsView();
             // The first card becomes current before its buttons are looked up. The save path
             // names class 1 and the dialog title names Nursery, so that class must come first.
             cards->setCurrentRow(0);
             QToolButton* add = nullptr;
             for (QToolButton* button : cards->buttons())
                 if (button->objectName() == "addSection")
                     add = button;
             QVERIFY(add);
             QTest::mouseClick(add, Qt::LeftButton);
             QDialog* choice = nullptr;
             // The lambda runs again at each poll and searches afresh, since the dialog may open
             // only after the click. Searching from the window also finds dialogs that are not
             // children of the page.
             QTRY_VERIFY([&] {
                 for (QDialog* dialog : page->window()->findChildren<QDialog*>())
                     if (dialog->isVisible() && dialog->windowTitle() == "Add section to Nursery")
                         choice = dialog;
                 return choice != nullptr;
             }());
             // Takes the first push button found, whatever its label, so the dialog must hold at
             // least one.
             QTest::mouseClick(choice->findChildren<QPushButton*>().first(), Qt::LeftButton);
         }},
        // A student's record in four tabs; the other user changes the domicile meanwhile.
        {.name = "Edit Student",
         .location = "/students/1/edit",
         .title = "Search Student",
         .field = "remarks",
         .saveMethod = "PUT",
         .save = "students/1",
         .saveLabel = "Save changes",
         .openEdit = [](QWidget*) {},
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             // The whole record is read and put back with one field altered, so the others return
             // as they were.
             Json record = co_await api.getMap(QStringLiteral("students/1"));
             record["domicile"] = "Changed elsewhere";
             co_await api.put(QStringLiteral("students/1"), record);
         },
         .editField = "remarks",
         .bothKept = [](const Json& sent) { QCOMPARE(sent.value("domicile", std::string()), std::string("Changed elsewhere")); },
         .record = "students/1"},
        // The expulsion of the demo school's expelled student, corrected in its dialog; the other
        // user corrects the reason meanwhile.
        {.name = "Expel details",
         .location = "/students/12",
         .title = "Student",
         .saveMethod = "PUT",
         .save = "students/expel",
         .saveLabel = "Update",
         .openEdit = [](QWidget* page) {
             QPushButton* details = nullptr;
             // There is no waiting here: the button must already be visible when this runs, and
             // hidden ones with the same text are passed over.
             for (QPushButton* button : page->findChildren<QPushButton*>())
                 if (button->isVisible() && button->text() == "Expel details")
                     details = button;
             QVERIFY(details);
             QTest::mouseClick(details, Qt::LeftButton);
         },
         .otherUser = [](AdminApi api, QueryMap) -> QCoro::Task<void> {
             Json record = co_await api.getMap(QStringLiteral("students/12/expel"));
             record["reason"] = "Changed elsewhere";
             // The expulsion is read under the student's id but written under its own: one with id
             // 3 is read from students/12/expel and put to students/expel/3.
             const QString path = QStringLiteral("students/expel/%1").arg(record.value("id", 0));
             co_await api.put(path, record);
         },
         .editField = "conduct",
         .bothKept = [](const Json& sent) { QCOMPARE(sent.value("reason", std::string()), std::string("Changed elsewhere")); },
         .record = "students/12/expel",
         .recordSave = "students/expel"},
    };
}

}  // namespace zorvane::testing
