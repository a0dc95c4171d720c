// The classes page as office staff meet it: classes with their sections and head counts, a
// school without classes that can still create its first one, new and renamed names, sections
// added and removed, and the subjects of a class per campus, where only the latest load counts.
#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_context.h"
#include "features/admin/students/classes_screen.h"
#include "shared/admin_ui/chip_list.h"
#include "features/admin/students/student_actions.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_dialog_widget.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "support/under_way.h"
#include "support/fake_shell.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;
using zorvane::testing::runTask;


namespace {

// Drives the classes page and its dialogs with mouse, keys and accessibility calls against a fake
// HTTP server, and checks what is shown as well as which requests arrive. A test registers its
// replies, then open() loads a user with a given set of campuses and shows the page inside a host
// widget; helpers find cards, buttons and dialogs from there. Request counts tell whether the page
// or a dialog has read its data again, and delayed, queued or dropped replies create the moments
// in between. Server, context and host are shared members, renewed for each test.
const QByteArray kClassesPath = "/api/admin/classes";
// Fixed to class 1, so it fits only tests that open the subjects of Nursery.
const QByteArray kSubjectsPath = "/api/admin/classes/1/subjects";

// The order matters: the subjects dialog starts on the first campus, here Main with id 1, and the
// tests switch to City with id 2.
Json campusList() { return Json::array({Json{{"id", 1}, {"name", "Main"}}, Json{{"id", 2}, {"name", "City"}}}); }

// A user record can hold campuses by name, by bare id, or both. By default it has the two named
// ones and no ids; the subjects tests pass the other mixes.
Json profile(Json campuses = campusList(), Json campusIds = Json::array())
{
    return Json{{"fullName", "Sara Ahmed"}, {"campuses", std::move(campuses)}, {"campusIds", std::move(campusIds)}};
}

// Two kinds of id stand side by side. 101 and 105 are a section's place in a class, which a
// removal names; sectionId and the ids in allSections are the sections themselves, which an
// addition sends. Nursery holds A and B, so only Blue (3) is left to add, while Grade 1 holds none
// and can take three.
Json school()
{
    return Json{{"items", Json::array({
                              Json{{"id", 1}, {"name", "Nursery"}, {"students", 12},
                                   {"sections", Json::array({
                                                    Json{{"id", 101}, {"sectionId", 1}, {"name", "A"}, {"students", 12}},
                                                    Json{{"id", 105}, {"sectionId", 2}, {"name", "B"}, {"students", 0}},
                                                })}},
                              Json{{"id", 2}, {"name", "Grade 1"}, {"students", 0}, {"sections", Json::array()}},
                          })},
                {"allSections", Json::array({Json{{"id", 1}, {"name", "A"}}, Json{{"id", 2}, {"name", "B"}},
                                             Json{{"id", 3}, {"name", "Blue"}}})}};
}

// The ids of the existing subjects are links between class and subject, used to remove one. The id
// of an available subject is the subject's own, used to add it: Computer is 6 here and comes back
// as link 16 once added.
Json subjects(Json existing, Json available = Json::array({Json{{"id", 6}, {"name", "Computer"}}}))
{
    return Json{{"existing", std::move(existing)}, {"available", std::move(available)}};
}

// Goes through labels at every depth, hidden ones included, and leaves out those without text.
QStringList labelTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}


}  // namespace

// The context has to outlive the widgets that use it, and the server both of them; the declaration
// order gives that on destruction, and cleanup() does it explicitly between tests.
class ClassesScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<AdminContext> context;
    std::unique_ptr<QWidget> host;

    // Makes a new client at each call, because the server's address exists only after init() and
    // changes when a test puts in a server of its own.
    AdminApi api() { return AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))); }

    // The page inside a shell of a user with this profile, once its list has loaded.
    ClassesScreen* open(const Json& me = profile())
    {
        // Registered here and not in init(), since the user's campuses differ from test to test.
        server->onAdmin("GET", "me", FakeReply::json(200, me));
        context = std::make_unique<AdminContext>(api(), "Sara Ahmed", std::make_shared<MemoryStore>());
        return openInShell();
    }

    // Split from open() so that the demo school test can bring its own server and signed-in
    // context. The context must be set before this call, and the returned screen belongs to host.
    ClassesScreen* openInShell()
    {
        // The user record has to be there before the page is built, since the campuses offered for
        // subjects come from it.
        runTask(context->load());
        host = std::make_unique<QWidget>();
        host->resize(1100, 800);
        context->provideTo(host.get());
        auto* screen = new ClassesScreen;
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(screen);
        host->show();
        // Waits for the list view, which is there only once the classes have loaded. The lambda is
        // needed because the macro returns without a value.
        [&] { QTRY_VERIFY(screen->classesView()); }();
        return screen;
    }

    // Waits until every reply sent before now has been taken in.
    void settle(int afterMs = 100)
    {
        // Sends a request of its own whose reply is held back for the given time; when it returns,
        // earlier replies have had that long to arrive. The events handled afterwards let the page
        // react to them. Tests call this before they check that something did not happen, and the
        // time must exceed the longest delay they have set.
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()).withDelay(afterMs));
        QVERIFY(runTask(api().getMap("ping")).ok());
        QCoreApplication::processEvents();
    }

    // Errors and plain messages read alike here; a test that cares about the difference asks the
    // message bar itself.
    QString snack() const
    {
        SnackBar* bar = SnackHost::of(host.get())->current();
        return bar ? bar->message() : QString();
    }

    // The row of a class's card, or -1.
    int rowOf(ClassesScreen* screen, qint64 id) const
    {
        // The position in the loaded data serves as the row of the card, so this relies on the
        // cards standing in the order of the items.
        const QList<ClassInfo>& items = screen->classesView()->data().items;
        for (int row = 0; row < items.size(); ++row)
            if (items[row].id == id)
                return row;
        return -1;
    }

    // The texts come in a fixed order: the name, the student count, then one text for each
    // section, or a single "No sections".
    QStringList cardTexts(ClassesScreen* screen, qint64 id) const
    {
        return screen->classesView()->cardsView()->texts(rowOf(screen, id));
    }

    // A button of a class's card, as a keyboard user reaches it: the card made current, then
    // its button ("rename", "subjects", "addSection", "section-<class-section id>").
    QToolButton* cardButton(ClassesScreen* screen, qint64 id, const QString& name) const
    {
        // Makes the card current as a side effect, because the view's buttons are those of its
        // current card. Ask again after a change of card instead of keeping an older button. Null
        // means that the card has no button of that name, for example a section it does not hold.
        ClassCardsView* cards = screen->classesView()->cardsView();
        cards->setCurrentRow(rowOf(screen, id));
        for (QToolButton* button : cards->buttons())
            if (button->objectName() == name)
                return button;
        return nullptr;
    }

    // Waits until a dialog of the given type is a visible child of host. findChild() returns a
    // single match, so this suits moments with one dialog of that type. After a timeout the
    // failure is recorded and the result may be null or a dialog that is still hidden.
    template <typename D>
    D* dialog() const
    {
        D* found = nullptr;
        [&] { QTRY_VERIFY((found = host->findChild<D*>()) && found->isVisible()); }();
        return found;
    }

    static AppTextField* nameField(FormDialog* dialog) { return dialog->fields()->textField("name"); }

    // Includes the first load by open(), so 1 means that the page was not read again. Reads made
    // by the name dialog for its own checks use the same path and count as well.
    int classLoads() const { return int(server->requestsTo("GET", kClassesPath).size()); }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    void init()
    {
        server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "classes", FakeReply::json(200, school()));
    }
    // Widgets before the context they use, and the context before the server. Calls still under
    // way are finished in between, while there is still a server to answer them.
    void cleanup()
    {
        host.reset();
        context.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
    }

    // ---- The list -----------------------------------------------------------------------

    void classesShowTheirSectionsAndHeadCounts()
    {
        ClassesScreen* screen = open();
        ClassesView* view = screen->classesView();
        ClassCardsView* cards = view->cardsView();
        QCOMPARE(cards->model()->rowCount(), 2);
        QVERIFY(!view->emptyState());
        // The counts in brackets are the sections' own, and a section with no students still shows
        // its 0.
        QCOMPARE(cardTexts(screen, 1), (QStringList{"Nursery", "12 students", "A (12)", "B (0)"}));
        QCOMPARE(cardTexts(screen, 2), (QStringList{"Grade 1", "0 students", "No sections"}));
        // A screen reader reads a card's texts.
        QCOMPARE(cards->model()->index(0, 0).data().toString(), QString("Nursery, 12 students, A (12), B (0)"));
        for (const QString name : {"rename", "subjects", "addSection"}) {
            QToolButton* button = cardButton(screen, 1, name);
            QVERIFY2(button && button->isVisible(), qPrintable(name));
            // The button's geometry can be compared with the card's rectangle directly, as both
            // are measured in the cards' viewport.
            QVERIFY(cards->cardRect(0).contains(button->geometry()));
        }
        QCOMPARE(cardButton(screen, 1, "rename")->accessibleName(), QString("Rename class"));
        QCOMPARE(cardButton(screen, 1, "subjects")->toolTip(), QString("Subjects"));
        QCOMPARE(cardButton(screen, 1, "addSection")->accessibleName(), QString("Add section"));
        QCOMPARE(cardButton(screen, 1, "section-105")->accessibleName(), QString("Remove section B"));
        QCOMPARE(cardButton(screen, 1, "section-105")->toolTip(), QString("Remove section"));
        // A section is a chip around its name and remove icon, not a box with room to spare.
        const QRect chip = cards->chipRect(0, 1);
        // The last argument is the section's position in the card, so 1 is section B, not the
        // section with id 1.
        const QRect remove = cards->iconRect(0, ClassCardsView::Icon::RemoveSection, 1);
        QVERIFY(chip.contains(remove));
        // At most 2 pixels of height may be left around the remove icon.
        QVERIFY2(chip.height() - remove.height() <= 2,
                 qPrintable(QString("chip %1, button %2").arg(chip.height()).arg(remove.height())));
    }

    // Many classes: every card shows its name, count and every section, each chip inside its
    // card and the card inside the page's width, however many sections wrap.
    void everyClassSectionShowsInItsCard()
    {
        Json items = Json::array();
        for (int c = 0; c < 200; ++c) {
            Json sections = Json::array();
            // The remainder gives 0 to 6 sections, so cards without sections and cards with many
            // alternate. The class at c = 9 has 9 % 7 = 2 of them, with ids 90 and 91 and with 9
            // and 10 students. As s stays below 10, the ids do not collide.
            for (int s = 0; s < (c % 7); ++s)
                sections.push_back(Json{{"id", c * 10 + s}, {"sectionId", s + 1},
                                        {"name", "Section " + std::string(1, char('A' + s))}, {"students", c + s}});
            items.push_back(Json{{"id", c + 1}, {"name", "Class " + std::to_string(c + 1)}, {"students", c},
                                 {"sections", sections}});
        }
        server->onAdmin("GET", "classes", FakeReply::json(200, Json{{"items", items}, {"allSections", Json::array()}}));
        ClassesScreen* screen = open();
        ClassCardsView* cards = screen->classesView()->cardsView();
        QCOMPARE(cards->model()->rowCount(), 200);
        // Starts one above the first pixel, so a first card at the very top passes the comparison
        // below.
        int bottom = -1;
        for (int row = 0; row < 200; ++row) {
            const QStringList texts = cards->texts(row);
            QCOMPARE(texts.first(), QString("Class %1").arg(row + 1));
            // Name and count make 2, and a class without sections still has one more text saying
            // so. Row 7 therefore has 2 + 1 = 3 texts, and row 13 has 2 + 6 = 8.
            QCOMPARE(texts.size(), 2 + std::max(1, row % 7));
            const QRect card = cards->cardRect(row);
            QVERIFY(card.top() > bottom);  // one under another, none overlapping
            bottom = card.bottom();
            QVERIFY(card.right() < cards->viewport()->width() + 1);
            for (int s = 0; s < row % 7; ++s) {
                QCOMPARE(texts[2 + s], QString("Section %1 (%2)").arg(QChar('A' + s)).arg(row + s));
                QVERIFY2(card.contains(cards->chipRect(row, s)), qPrintable(QString("class %1 section %2").arg(row).arg(s)));
            }
        }
        // The cards widget reaches down to its last card, so none is cut off inside it.
        QVERIFY(cards->height() >= bottom);
    }


    // A narrower window wraps a long name and a class's chips onto more lines: each card grows,
    // everything stays inside it, the next card moves down, and a wider window undoes it.
    void aNarrowerWindowWrapsTheCardsAndAWiderOneUndoesIt()
    {
        Json sections = Json::array();
        for (int s = 0; s < 6; ++s)
            sections.push_back(Json{{"id", 100 + s}, {"sectionId", s + 1},
                                    {"name", "Section " + std::string(1, char('A' + s))}, {"students", 30 + s}});
        // Each cause of growth has a card of its own: a long name without chips, a short name with
        // six chips, and a plain card below that has to move down.
        const Json items = Json::array(
            {Json{{"id", 1}, {"name", "Pre-primary morning group of the junior campus annexe"}, {"students", 180},
                  {"sections", Json::array()}},
             Json{{"id", 2}, {"name", "Grade 1"}, {"students", 195}, {"sections", sections}},
             Json{{"id", 3}, {"name", "Grade 2"}, {"students", 0}, {"sections", Json::array()}}});
        server->onAdmin("GET", "classes", FakeReply::json(200, Json{{"items", items}, {"allSections", Json::array()}}));
        ClassesScreen* screen = open();
        ClassCardsView* cards = screen->classesView()->cardsView();
        // Returns a bool instead of using the test macros, which would leave only the lambda and
        // let the test run on. It is called wide, narrow and wide again, so a failure points to
        // the stage it happened in.
        const auto insideTheirCards = [cards] {
            for (int row = 0; row < 3; ++row) {
                const QRect card = cards->cardRect(row);
                if (!card.contains(cards->iconRect(row, ClassCardsView::Icon::AddSection)) || card.right() > cards->viewport()->width())
                    return false;
                // Strictly below: two cards that share even one line of pixels count as
                // overlapping.
                if (row > 0 && card.top() <= cards->cardRect(row - 1).bottom())
                    return false;
            }
            for (int s = 0; s < 6; ++s)
                if (!cards->cardRect(1).contains(cards->chipRect(1, s)))
                    return false;
            return cards->height() > cards->cardRect(2).bottom();
        };
        QVERIFY(insideTheirCards());
        const int named = cards->cardRect(0).height();
        const int chipped = cards->cardRect(1).height();
        // The first and last chip at the same height mean a single line. This start is needed, or
        // the wrapping looked for after the resize would prove nothing.
        QCOMPARE(cards->chipRect(1, 5).top(), cards->chipRect(1, 0).top());  // the chips on one line
        const int widthWide = host->width();
        host->resize(380, host->height());
        // Waits because the cards may be laid out again only after the resize has been handled.
        // The checks that follow read the same new layout and need no wait.
        QTRY_VERIFY(cards->cardRect(0).height() > named);  // the name wraps
        QVERIFY(cards->cardRect(1).height() > chipped);
        QVERIFY(cards->chipRect(1, 5).top() > cards->chipRect(1, 0).top());  // so do the chips
        QVERIFY(insideTheirCards());
        // The current card's buttons follow it.
        QToolButton* rename = cardButton(screen, 2, "rename");
        QVERIFY(rename && cards->cardRect(1).contains(rename->geometry()));
        host->resize(widthWide, host->height());
        // Compared with the exact heights from before, so space left over from the narrow layout
        // would be caught.
        QTRY_COMPARE(cards->cardRect(0).height(), named);
        QCOMPARE(cards->cardRect(1).height(), chipped);
        QVERIFY(insideTheirCards());
    }

    // Keys: arrows move between cards; Tab goes from the cards to the current card's buttons.
    // A click on an icon of a card that is not current presses it as well.
    void cardsAreUsedByKeysAndMouse()
    {
        server->onAdmin("DELETE", "classes/sections/105", FakeReply::json(200, Json::object()));
        ClassesScreen* screen = open();
        ClassCardsView* cards = screen->classesView()->cardsView();
        cards->setFocus();
        QCOMPARE(cards->currentIndex().row(), 0);
        QTest::keyClick(cards, Qt::Key_Down);
        QCOMPARE(cards->currentIndex().row(), 1);
        // The three that each class has: rename, subjects and add section. A class with sections
        // has one more for each of them.
        QCOMPARE(cards->buttons().size(), 3);  // Grade 1 has no section
        QTest::keyClick(cards, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QString("rename"));
        QVERIFY(cards->cardRect(1).contains(QApplication::focusWidget()->geometry()));

        // The remove icon of Nursery's section B, clicked while Grade 1 is current.
        const QRect remove = cards->iconRect(0, ClassCardsView::Icon::RemoveSection, 1);
        // Sent to the viewport at the place where the icon is drawn, because cards that are not
        // current have no button widget to click.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, remove.center());
        auto* prompt = dialog<ConfirmPrompt>();
        // Names the section and class of the icon that was clicked, although Grade 1 was the
        // current card until then.
        QCOMPARE(prompt->request().message, QString("Remove section B from Nursery?"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("DELETE", "/api/admin/classes/sections/105").size(), 1);
    }

    void anEmptySchoolOffersNewAboveTheEmptyState()
    {
        // Replaces the two classes of init() with none, before open() loads them.
        server->onAdmin("GET", "classes", FakeReply::json(200, Json{{"items", Json::array()}, {"allSections", Json::array()}}));
        server->onAdmin("POST", "classes", FakeReply::json(200, Json::object()));
        ClassesScreen* screen = open();
        ClassesView* view = screen->classesView();
        QVERIFY(view->emptyState());
        QVERIFY(view->emptyState()->isVisible());
        QVERIFY(labelTexts(view->emptyState()).contains("No classes yet."));
        QVERIFY(view->newButton()->isVisible());
        QStringList entries;
        for (QAction* action : view->newButton()->menu()->actions())
            entries << action->text();
        QCOMPARE(entries, (QStringList{"New class", "New section", "New subject"}));

        // Runs the entry without opening the menu, whose popup would otherwise have to be handled
        // by the test. The first entry is "New class", as just checked.
        view->newButton()->menu()->actions().first()->trigger();
        auto* name = dialog<FormDialog>();
        QCOMPARE(name->titleLabel()->text(), QString("New class"));
        QTest::keyClicks(nameField(name)->lineEdit(), "Grade 9");
        QTest::mouseClick(name->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("POST", kClassesPath).size(), 1);
        QCOMPARE(server->requestsTo("POST", kClassesPath).first().json(),
                 (Json{{"name", "Grade 9"}, {"isCoreSubject", false}}));
        QTRY_COMPARE(snack(), QString("Saved"));
        // The classes of that name are counted before it goes, and read again after it.
        QTRY_COMPARE(classLoads(), 3);
    }

    // ---- Names --------------------------------------------------------------------------

    void nameDialogSendsTheTrimmedName_data()
    {
        QTest::addColumn<QString>("entry");  // a "New" menu entry, or "Rename class" of Nursery
        // The markers in this column and the one before are read by the test body: any other entry
        // is looked up in the "New" menu, and any other text is typed key by key.
        QTest::addColumn<QString>("typed");  // replaces the name; "<keep>" leaves it
        QTest::addColumn<bool>("core");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<Json>("body");
        // The blanks around the name are typed but must not reach the server. The flag for a core
        // subject is sent for classes and sections too, as false.
        QTest::newRow("new class, blanks around") << "New class" << "  Grade 9  " << false << QByteArray("POST")
                                                  << QByteArray("/api/admin/classes")
                                                  << Json{{"name", "Grade 9"}, {"isCoreSubject", false}};
        QTest::newRow("new section") << "New section" << "Red" << false << QByteArray("POST")
                                     << QByteArray("/api/admin/sections")
                                     << Json{{"name", "Red"}, {"isCoreSubject", false}};
        QTest::newRow("new core subject") << "New subject" << "Physics" << true << QByteArray("POST")
                                          << QByteArray("/api/admin/subjects")
                                          << Json{{"name", "Physics"}, {"isCoreSubject", true}};
        // The page does not hold back an empty name: it sends the empty string and leaves the
        // decision to the server.
        QTest::newRow("all blanks go out empty") << "New class" << "   " << false << QByteArray("POST")
                                                 << QByteArray("/api/admin/classes")
                                                 << Json{{"name", ""}, {"isCoreSubject", false}};
        // Saving an unchanged name still sends it, as a PUT to class 1.
        QTest::newRow("rename without a change") << "Rename class" << "<keep>" << false << QByteArray("PUT")
                                                 << QByteArray("/api/admin/classes/1")
                                                 << Json{{"name", "Nursery"}, {"isCoreSubject", false}};
    }
    void nameDialogSendsTheTrimmedName()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(bool, core);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(Json, body);
        // Takes the full path, unlike onAdmin(), which is given the part after the admin prefix.
        // The same path then serves to count the requests.
        server->on(method, path, FakeReply::json(200, Json::object()));

        ClassesScreen* screen = open();
        if (entry == "Rename class") {
            QTest::mouseClick(cardButton(screen, 1, "rename"), Qt::LeftButton);
        } else {
            for (QAction* action : screen->classesView()->newButton()->menu()->actions())
                if (action->text() == entry)
                    action->trigger();
        }
        auto* name = dialog<FormDialog>();
        QCOMPARE(name->titleLabel()->text(), entry);
        // The check box exists in the subject dialog alone, so asking the others for it must give
        // null.
        QCOMPARE(name->fields()->checkBox("isCoreSubject") != nullptr, entry == "New subject");
        QCOMPARE(nameField(name)->text(), entry == "Rename class" ? QString("Nursery") : QString());
        QTRY_VERIFY(nameField(name)->lineEdit()->hasFocus());
        if (typed != "<keep>")
            QTest::keyClicks(nameField(name)->lineEdit(), typed);
        if (core) {
            QCheckBox* box = name->fields()->checkBox("isCoreSubject");
            // Ticked by key, as a keyboard user would, after which the focus goes back to the name
            // so that Return is pressed there.
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
            nameField(name)->lineEdit()->setFocus();
        }
        // Return in the name field has to save just as the button does.
        QTest::keyClick(nameField(name)->lineEdit(), Qt::Key_Return);

        QTRY_COMPARE(server->requestsTo(method, path).size(), 1);
        QCOMPARE(server->requestsTo(method, path).first().json(), body);
        QTRY_COMPARE(snack(), QString("Saved"));
        // The names as the one sent are counted before it goes (a rename also reads the classes
        // again before its save), then the page reads them after it.
        QTRY_COMPARE(classLoads(), entry == "Rename class" ? 4 : 3);
        // Both a deleted and a hidden dialog count as closed, since a closed dialog may be deleted
        // a little later.
        QVERIFY(!host->findChild<FormDialog*>() || !host->findChild<FormDialog*>()->isVisible());
    }

    void aRefusedNameKeepsWhatWasTyped()
    {
        // The 150 ms keep the save open, so the busy state can be checked right after the click.
        server->on("POST", "/api/admin/sections",
                   FakeReply::json(422, Json{{"error", "A section of that name exists."}}).withDelay(150));
        ClassesScreen* screen = open();
        // Entry 1 of the menu is "New section", after "New class".
        screen->classesView()->newButton()->menu()->actions().at(1)->trigger();
        auto* name = dialog<FormDialog>();
        QTest::keyClicks(nameField(name)->lineEdit(), "A");
        QTest::mouseClick(name->saveButton(), Qt::LeftButton);
        QVERIFY(name->isBusy());
        QVERIFY(!name->saveButton()->isEnabled());
        QVERIFY(!name->cancelButton()->isEnabled());
        QTRY_VERIFY(!name->isBusy());
        // The message is there as soon as the dialog stops being busy, so no further wait is
        // needed.
        QCOMPARE(snack(), QString("A section of that name exists."));
        QCOMPARE(nameField(name)->text(), QString("A"));
        QVERIFY(name->isVisible());
        QVERIFY(name->saveButton()->isEnabled());
        QCOMPARE(server->requestsTo("POST", "/api/admin/sections").size(), 1);
        QTest::mouseClick(name->cancelButton(), Qt::LeftButton);
        settle();
        // Only the count before the save.
        QCOMPARE(classLoads(), 2);
    }

    // A name whose answer was lost is held in its dialog (Cancel still leaves) until "Reload
    // and check" has read the classes: a name the school now holds ends the dialog as saved;
    // otherwise the typed name stays and Save is offered again. It is sent once.
    void aLostNameIsCheckedInTheClasses_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::newRow("saved") << true;
        QTest::newRow("not saved") << false;
    }
    void aLostNameIsCheckedInTheClasses()
    {
        QFETCH(bool, booked);
        // The connection ends without a reply, so the page cannot know whether the section was
        // stored. Both outcomes are possible, and the two rows play one each.
        server->on("POST", "/api/admin/sections", FakeReply::drop());
        ClassesScreen* screen = open();
        screen->classesView()->newButton()->menu()->actions().at(1)->trigger();
        auto* name = dialog<FormDialog>();
        QTest::keyClicks(nameField(name)->lineEdit(), "Green");
        QTest::mouseClick(name->saveButton(), Qt::LeftButton);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = name->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible());
        QVERIFY(!name->saveButton()->isEnabled());
        QVERIFY(name->cancelButton()->isEnabled());
        // A click on the disabled Save must do nothing; the count of one request at the end proves
        // it.
        QTest::mouseClick(name->saveButton(), Qt::LeftButton);

        Json after = school();
        // Green in the school's list of sections is the sign that the lost request did arrive.
        // Without it the classes read back are the same as before.
        if (booked)
            after["allSections"].push_back(Json{{"id", 4}, {"name", "Green"}});
        // Changed only after the save was lost, so the reads made before it still saw a school
        // without Green.
        server->onAdmin("GET", "classes", FakeReply::json(200, after));
        QTest::mouseClick(reload, Qt::LeftButton);
        if (booked) {
            // The dialog may delete itself when it closes. The guarded pointer then turns null,
            // which is accepted as closed, and a deleted dialog is not touched.
            QPointer<FormDialog> shown(name);
            QTRY_COMPARE(snack(), QString("Saved"));
            QTRY_VERIFY(!shown || !shown->isVisible());
        } else {
            QTRY_VERIFY(name->saveButton()->isEnabled());
            QVERIFY(!name->findChild<QPushButton*>("reloadAndCheck"));
            QCOMPARE(nameField(name)->text(), QString("Green"));
            QVERIFY(name->isVisible());
        }
        // The check itself reads and does not send again, so one request is right in both rows.
        QCOMPARE(server->requestsTo("POST", "/api/admin/sections").size(), 1);
    }

    // ---- Sections -----------------------------------------------------------------------

    void addingASectionOffersOnlyTheMissingOnes()
    {
        server->onAdmin("POST", "classes/1/sections", FakeReply::json(200, Json::object()));
        ClassesScreen* screen = open();
        QTest::mouseClick(cardButton(screen, 1, "addSection"), Qt::LeftButton);
        QDialog* choice = nullptr;
        // Looks for the dialog by its title, because its type is a plain QDialog and others of
        // that type may be among host's children. The lambda is run again until a visible one is
        // found.
        QTRY_VERIFY([&] {
            for (QDialog* d : host->findChildren<QDialog*>())
                if (d->isVisible() && d->windowTitle() == "Add section to Nursery")
                    choice = d;
            return choice != nullptr;
        }());
        QStringList offered;
        for (QPushButton* option : choice->findChildren<QPushButton*>())
            offered << option->text();
        // Nursery already has A and B, so of the three sections of the school Blue alone is
        // offered. The comparison covers each push button in the dialog, so there is no Cancel
        // button among them; it is dismissed by key.
        QCOMPARE(offered, QStringList{"Blue"});
        QTest::mouseClick(choice->findChildren<QPushButton*>().first(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("POST", "/api/admin/classes/1/sections").size(), 1);
        // 3 is Blue's own section id; its id inside Nursery does not exist until the server has
        // made the link.
        QCOMPARE(server->requestsTo("POST", "/api/admin/classes/1/sections").first().json(), (Json{{"sectionId", 3}}));
        QTRY_COMPARE(snack(), QString("Section added"));
        QTRY_COMPARE(classLoads(), 2);
    }

    void dismissingTheChoiceSendsNothing()
    {
        ClassesScreen* screen = open();
        QTest::mouseClick(cardButton(screen, 2, "addSection"), Qt::LeftButton);
        QDialog* choice = nullptr;
        QTRY_VERIFY([&] {
            for (QDialog* d : host->findChildren<QDialog*>())
                if (d->isVisible() && d->windowTitle() == "Add section to Grade 1")
                    choice = d;
            return choice != nullptr;
        }());
        // Grade 1 has no section yet, so A, B and Blue are all offered.
        QCOMPARE(choice->findChildren<QPushButton*>().size(), 3);
        QTest::keyClick(choice, Qt::Key_Escape);
        // Gives a request sent by mistake time to arrive; right after the key press a count of 0
        // would prove nothing.
        settle();
        QCOMPARE(server->requestsTo("POST", "/api/admin/classes/2/sections").size(), 0);
        QCOMPARE(classLoads(), 1);
    }

    void aClassWithEverySectionSaysSo()
    {
        Json full = school();
        // With Blue added, Nursery holds each of the school's three sections and nothing is left
        // to choose.
        full["items"][0]["sections"].push_back(Json{{"id", 109}, {"sectionId", 3}, {"name", "Blue"}, {"students", 4}});
        server->onAdmin("GET", "classes", FakeReply::json(200, full));
        ClassesScreen* screen = open();
        QTest::mouseClick(cardButton(screen, 1, "addSection"), Qt::LeftButton);
        QTRY_COMPARE(snack(), QString("Every section is already in Nursery."));
        // Having nothing to add is told as a plain message, not as an error, and no empty choice
        // opens.
        QVERIFY(!SnackHost::of(host.get())->current()->isError());
        for (QDialog* d : host->findChildren<QDialog*>())
            QVERIFY(!d->isVisible());
    }

    void removingASectionAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }
    void removingASectionAsksFirst()
    {
        QFETCH(bool, confirm);
        server->onAdmin("DELETE", "classes/sections/105", FakeReply::json(200, Json::object()));
        ClassesScreen* screen = open();
        QToolButton* remove = cardButton(screen, 1, "section-105");
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
        auto* prompt = dialog<ConfirmPrompt>();
        QCOMPARE(prompt->request().title, QString("Remove section?"));
        QCOMPARE(prompt->request().message, QString("Remove section B from Nursery?"));
        QCOMPARE(prompt->request().confirmLabel, QString("Remove"));
        // The request is read from the prompt itself, so this covers the flag for a destructive
        // step, which the texts do not show.
        QVERIFY(prompt->request().destructive);
        QTest::mouseClick(confirm ? prompt->confirmButton() : prompt->cancelButton(), Qt::LeftButton);
        if (confirm) {
            QTRY_COMPARE(server->requestsTo("DELETE", "/api/admin/classes/sections/105").size(), 1);
            QTRY_COMPARE(snack(), QString("Section removed"));
            QTRY_COMPARE(classLoads(), 2);
        } else {
            // The cancelled row checks for the absence of a request and of a reload, so it waits
            // for stray ones first.
            settle();
            QCOMPARE(server->requestsTo("DELETE", "/api/admin/classes/sections/105").size(), 0);
            QCOMPARE(classLoads(), 1);
        }
    }

    void aFailedRemovalKeepsTheList()
    {
        server->onAdmin("DELETE", "classes/sections/105",
                        FakeReply::json(409, Json{{"error", "The section still has students."}}));
        ClassesScreen* screen = open();
        // Kept to compare by address below: the same view object after the refusal shows that the
        // list was neither read again nor rebuilt.
        ClassesView* before = screen->classesView();
        QTest::mouseClick(cardButton(screen, 1, "section-105"),
                          Qt::LeftButton);
        QTest::mouseClick(dialog<ConfirmPrompt>()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(snack(), QString("The section still has students."));
        QVERIFY(SnackHost::of(host.get())->current()->isError());
        QCOMPARE(screen->classesView(), before);
        QCOMPARE(classLoads(), 1);
    }

    // ---- Subjects -----------------------------------------------------------------------

    void subjectsOfferTheUsersCampuses_data()
    {
        QTest::addColumn<Json>("me");
        QTest::addColumn<QStringList>("offered");  // empty: no drop-down
        QTest::addColumn<QString>("firstCampus");  // "" : no dialog at all
        // The bare id 7 belongs to no named campus, so it would show up as a third choice if the
        // ids were not ignored.
        QTest::newRow("campuses by name, ids ignored") << profile(campusList(), Json::array({7}))
                                                       << QStringList{"Main", "City"} << "1";
        QTest::newRow("ids only") << profile(Json::array(), Json::array({3, 9})) << QStringList{"Campus 3", "Campus 9"}
                                  << "3";
        // With one campus there is nothing to choose, but its id 4 must still go out with the
        // request.
        QTest::newRow("one campus: no drop-down") << profile(Json::array({Json{{"id", 4}, {"name", "Hill"}}}))
                                                  << QStringList{} << "4";
        QTest::newRow("no campus at all") << profile(Json::array(), Json::array()) << QStringList{} << "";
    }
    void subjectsOfferTheUsersCampuses()
    {
        QFETCH(Json, me);
        QFETCH(QStringList, offered);
        QFETCH(QString, firstCampus);
        server->onAdmin("GET", "classes/1/subjects", FakeReply::json(200, subjects(Json::array())));
        ClassesScreen* screen = open(me);
        QTest::mouseClick(cardButton(screen, 1, "subjects"), Qt::LeftButton);
        // Without a campus there is none to read subjects for, so the click ends in an error
        // message and the test stops before it looks for a dialog.
        if (firstCampus.isEmpty()) {
            QTRY_COMPARE(snack(), QString("No campus is assigned to your account."));
            QVERIFY(SnackHost::of(host.get())->current()->isError());
            QVERIFY(!host->findChild<ClassSubjectsDialog*>());
            return;
        }
        auto* subjectsDialog = dialog<ClassSubjectsDialog>();
        QCOMPARE(subjectsDialog->titleLabel()->text(), QString("Subjects of Nursery"));
        if (offered.isEmpty()) {
            QVERIFY(!subjectsDialog->campusDropdown());
        } else {
            QStringList shown;
            for (const auto& [value, text] : subjectsDialog->campusDropdown()->items())
                shown << text;
            QCOMPARE(shown, offered);
            QCOMPARE(subjectsDialog->campusDropdown()->comboBox()->currentText(), offered.first());
        }
        QTRY_COMPARE(server->requestsTo("GET", kSubjectsPath).size(), 1);
        // The first campus offered is the one that is loaded, and its id travels in the query: "1"
        // for the named campuses, "3" when there are bare ids only.
        QCOMPARE(server->requestsTo("GET", kSubjectsPath).first().queryValue("campusId"), std::optional(firstCampus));
        QTRY_VERIFY(subjectsDialog->emptyLabel()->isVisible());
        QCOMPARE(subjectsDialog->emptyLabel()->text(), QString("No subjects yet."));
    }

    void aCampusSwitchWhoseFirstReplyArrivesLastShowsTheNewCampus()
    {
        // Queued replies are used up in order before the standing one below. The first request
        // gets English after 600 ms, the second gets Urdu at once, and later ones get an empty
        // list. The older answer thus arrives after the newer one.
        server->enqueueAdmin("GET", "classes/1/subjects",
                             FakeReply::json(200, subjects(Json::array({Json{{"id", 11}, {"name", "English"}}})))
                                 .withDelay(600));
        server->enqueueAdmin("GET", "classes/1/subjects",
                             FakeReply::json(200, subjects(Json::array({Json{{"id", 21}, {"name", "Urdu"}}}))));
        server->onAdmin("GET", "classes/1/subjects", FakeReply::json(200, subjects(Json::array())));
        server->onAdmin("DELETE", "classes/subjects/21", FakeReply::json(200, Json::object()));
        ClassesScreen* screen = open();
        QTest::mouseClick(cardButton(screen, 1, "subjects"), Qt::LeftButton);
        auto* subjectsDialog = dialog<ClassSubjectsDialog>();
        // The first request has to reach the server before the switch; otherwise the campus chosen
        // second could be given the slow reply.
        QTRY_COMPARE(server->requestsTo("GET", kSubjectsPath).size(), 1);
        choose(subjectsDialog->campusDropdown(), "City");
        QTRY_COMPARE(subjectsDialog->chips()->chips().size(), 1);
        QCOMPARE(subjectsDialog->chips()->chips().first().id, QString("21"));

        // 900 ms is more than the 600 ms of the first reply, so a page that took in the late
        // answer would show English by now.
        settle(900);  // the first campus's reply has come and gone
        QCOMPARE(subjectsDialog->chips()->chips().size(), 1);
        QCOMPARE(subjectsDialog->chips()->chips().first().id, QString("21"));
        QCOMPARE(subjectsDialog->campusId(), 2);

        // A removal takes the shown campus's link, at once and without a question.
        ChipList* chips = subjectsDialog->chips();
        QTest::mouseClick(chips->viewport(), Qt::LeftButton, {}, chips->removeRect(0).center());
        QTRY_COMPARE(server->requestsTo("DELETE", "/api/admin/classes/subjects/21").size(), 1);
        // Main, then City, then City again after the removal. The third read gets the standing
        // empty reply, hence the empty text that follows.
        QTRY_COMPARE(server->requestsTo("GET", kSubjectsPath).size(), 3);
        QCOMPARE(server->requestsTo("GET", kSubjectsPath).last().queryValue("campusId"), std::optional<QString>("2"));
        QTRY_VERIFY(subjectsDialog->emptyLabel()->isVisible());
        // Unlike the removal of a section, this one must not have asked.
        QVERIFY(!host->findChild<ConfirmPrompt*>());
    }

    // By keys: the subjects dialog opened from a card's key starts on its first control once
    // the subjects have come, and a subject removed by its key leaves the keyboard in the
    // dialog.
    void theSubjectsDialogKeepsTheKeyboard_data()
    {
        QTest::addColumn<bool>("campuses");  // more than one campus: the campus comes first
        QTest::addColumn<QString>("first");
        QTest::newRow("one campus") << false << "Subjects";
        QTest::newRow("two campuses") << true << "Campus";
    }
    void theSubjectsDialogKeepsTheKeyboard()
    {
        QFETCH(bool, campuses);
        QFETCH(QString, first);
        const Json both = subjects(Json::array({Json{{"id", 11}, {"name", "English"}}, Json{{"id", 12}, {"name", "Urdu"}}}));
        // The delay makes the dialog open before its subjects are there, so the focus has to be
        // placed when they arrive and not merely at opening.
        server->enqueueAdmin("GET", "classes/1/subjects", FakeReply::json(200, both).withDelay(150));
        server->onAdmin("GET", "classes/1/subjects",
                        FakeReply::json(200, subjects(Json::array({Json{{"id", 12}, {"name", "Urdu"}}}))));
        server->onAdmin("DELETE", "classes/subjects/11", FakeReply::json(200, Json::object()));
        // One campus means no drop-down, and the list of subjects becomes the first control. With
        // two campuses the drop-down comes before it.
        ClassesScreen* screen = campuses ? open() : open(profile(Json::array({Json{{"id", 1}, {"name", "Main"}}})));
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        QToolButton* key = cardButton(screen, 1, "subjects");
        key->setFocus(Qt::TabFocusReason);
        QTest::keyClick(key, Qt::Key_Space);
        auto* subjectsDialog = dialog<ClassSubjectsDialog>();
        // The dialog is a window of its own, and focus inside it counts only once that window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(subjectsDialog));
        QTRY_COMPARE(subjectsDialog->chips()->chips().size(), 2);
        // Compares the start of the accessible name, since a control may add more after its label.
        // The second argument puts the name of the widget that has the focus into the failure
        // text.
        QTRY_VERIFY2(QApplication::focusWidget() && QApplication::focusWidget()->accessibleName().startsWith(first),
                     qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName()
                                                            : QStringLiteral("nothing")));

        // English taken away by Delete on its chip: the keyboard stays in the dialog.
        ChipList* chips = subjectsDialog->chips();
        chips->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(chips->hasFocus());
        QCOMPARE(chips->currentIndex().row(), 0);
        QCOMPARE(chips->currentIndex().data(Qt::AccessibleTextRole).toString(), QString("English"));
        // Acts on the current chip, which was just checked to be English, link 11.
        QTest::keyClick(chips, Qt::Key_Delete);
        QTRY_COMPARE(server->requestsTo("DELETE", "/api/admin/classes/subjects/11").size(), 1);
        QTRY_COMPARE(subjectsDialog->chips()->chips().size(), 1);
        QTRY_VERIFY(!subjectsDialog->isBusy());
        // The chip that was current is gone and the list was filled again, which is when focus
        // could fall out of the dialog. Any widget inside the dialog will do.
        QTRY_VERIFY2(QApplication::focusWidget() && subjectsDialog->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName()
                                                            : QStringLiteral("nothing")));
    }

    // A screen reader meets the subjects as a list of items named by their subject, each
    // offering "Remove", which takes that subject away as Delete does.
    void aReaderRemovesASubjectByItsAction()
    {
        // The first read has both subjects; later reads have English alone, as the server would
        // answer once Urdu is removed.
        server->enqueueAdmin("GET", "classes/1/subjects",
                             FakeReply::json(200, subjects(Json::array({Json{{"id", 11}, {"name", "English"}},
                                                                        Json{{"id", 12}, {"name", "Urdu"}}}))));
        server->onAdmin("GET", "classes/1/subjects",
                        FakeReply::json(200, subjects(Json::array({Json{{"id", 11}, {"name", "English"}}}))));
        server->onAdmin("DELETE", "classes/subjects/12", FakeReply::json(200, Json::object()));
        ClassesScreen* screen = open();
        QTest::mouseClick(cardButton(screen, 1, "subjects"), Qt::LeftButton);
        auto* subjectsDialog = dialog<ClassSubjectsDialog>();
        QTRY_COMPARE(subjectsDialog->chips()->chips().size(), 2);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(subjectsDialog->chips());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QString("Subjects"));
        QCOMPARE(list->childCount(), 2);
        // Child 1 is the second chip. Taking the second one shows that the action works on its own
        // item and not on the current or first one.
        QAccessibleInterface* urdu = list->child(1);
        QCOMPARE(urdu->role(), QAccessible::ListItem);
        QCOMPARE(urdu->text(QAccessible::Name), QString("Urdu"));
        QAccessibleActionInterface* actions = urdu->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{"Remove"});
        // Goes through the accessibility interface alone, with no mouse or key event, and has to
        // end in the same request as Delete.
        actions->doAction("Remove");
        QTRY_COMPARE(server->requestsTo("DELETE", "/api/admin/classes/subjects/12").size(), 1);
        QTRY_COMPARE(subjectsDialog->chips()->chips().size(), 1);
        QVERIFY(server->requestsTo("DELETE", "/api/admin/classes/subjects/11").isEmpty());
    }

    void addingASubjectSendsItForTheCampusAndClearsTheChoice()
    {
        server->enqueueAdmin("GET", "classes/1/subjects",
                             FakeReply::json(200, subjects(Json::array({Json{{"id", 11}, {"name", "English"}}}))));
        // After the addition Computer is among the existing subjects under link 16, and the list
        // of available ones is empty.
        server->onAdmin("GET", "classes/1/subjects",
                        FakeReply::json(200, subjects(Json::array({Json{{"id", 11}, {"name", "English"}},
                                                                   Json{{"id", 16}, {"name", "Computer"}}}),
                                                      Json::array())));
        // Delayed so that the busy dialog and its disabled button can be seen before the reply.
        server->onAdmin("POST", "classes/1/subjects", FakeReply::json(200, Json::object()).withDelay(150));
        ClassesScreen* screen = open();
        QTest::mouseClick(cardButton(screen, 1, "subjects"), Qt::LeftButton);
        auto* subjectsDialog = dialog<ClassSubjectsDialog>();
        QTRY_COMPARE(subjectsDialog->chips()->chips().size(), 1);
        QVERIFY(subjectsDialog->emptyLabel()->isHidden());
        // Nothing is chosen yet, so there is nothing to add; the choice made next enables the
        // button.
        QVERIFY(!subjectsDialog->addButton()->isEnabled());
        choose(subjectsDialog->addDropdown(), "Computer");
        QVERIFY(subjectsDialog->addButton()->isEnabled());
        QTest::mouseClick(subjectsDialog->addButton(), Qt::LeftButton);
        QVERIFY(subjectsDialog->isBusy());
        QVERIFY(!subjectsDialog->addButton()->isEnabled());
        // The subjects read back after the addition are shown.
        QTRY_COMPARE(subjectsDialog->chips()->chips().size(), 2);
        QVERIFY(!subjectsDialog->isBusy());
        QCOMPARE(server->requestsTo("POST", kSubjectsPath).size(), 1);
        // Sends the subject's own id 6 and the campus shown, 1 for Main, as the same class may
        // teach other subjects elsewhere.
        QCOMPARE(server->requestsTo("POST", kSubjectsPath).first().json(), (Json{{"subjectId", 6}, {"campusId", 1}}));
        // -1 is the index of a combo box without a selection. The button is off again with it, so
        // a second click cannot repeat the addition.
        QCOMPARE(subjectsDialog->addDropdown()->comboBox()->currentIndex(), -1);
        QVERIFY(!subjectsDialog->addButton()->isEnabled());
        settle();
        QCOMPARE(classLoads(), 1);  // the page does not reload for subjects
    }

    // An addition whose answer was lost holds the dialog on its campus until "Reload and check"
    // has read that campus's subjects: another campus chosen meanwhile would be read instead,
    // and its subjects say nothing of the addition.
    void aLostAdditionHoldsTheCampusUntilChecked_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::newRow("added") << true;
        QTest::newRow("not added") << false;
    }
    void aLostAdditionHoldsTheCampusUntilChecked()
    {
        QFETCH(bool, booked);
        const Json before = subjects(Json::array({Json{{"id", 11}, {"name", "English"}}}));
        server->onAdmin("GET", "classes/1/subjects", FakeReply::json(200, before));
        // The addition gets no answer. Until the subjects are read again the dialog cannot tell
        // the two rows of this test apart.
        server->onAdmin("POST", "classes/1/subjects", FakeReply::drop());
        ClassesScreen* screen = open();
        QTest::mouseClick(cardButton(screen, 1, "subjects"), Qt::LeftButton);
        auto* subjectsDialog = dialog<ClassSubjectsDialog>();
        QTRY_COMPARE(subjectsDialog->chips()->chips().size(), 1);
        choose(subjectsDialog->addDropdown(), "Computer");
        QTest::mouseClick(subjectsDialog->addButton(), Qt::LeftButton);
        QPushButton* reload = nullptr;
        QTRY_VERIFY((reload = host->findChild<QPushButton*>("reloadAndCheck")) && reload->isVisible());
        // With the drop-down locked, the coming check reads the campus the addition was meant for.
        QVERIFY(!subjectsDialog->campusDropdown()->isEnabled());

        // What the check finds is said in the dialog, over the window.
        QStringList said;
        for (QWidget* window : {static_cast<QWidget*>(host.get()), static_cast<QWidget*>(subjectsDialog)})
            connect(SnackHost::of(window), &SnackHost::shown, subjectsDialog,
                    [&said](const QString& message, bool) { said << message; });
        // Set after the lost request and before the check, so the check is the first read to see
        // the outcome. For the row without the addition it is the unchanged list.
        server->onAdmin("GET", "classes/1/subjects",
                        booked ? FakeReply::json(200, subjects(Json::array({Json{{"id", 11}, {"name", "English"}},
                                                                            Json{{"id", 16}, {"name", "Computer"}}})))
                               : FakeReply::json(200, before));
        QTest::mouseClick(reload, Qt::LeftButton);
        if (booked)
            QTRY_COMPARE(subjectsDialog->chips()->chips().size(), 2);
        else
            QTRY_VERIFY2(said.contains("The subject was not added."), qPrintable(said.join(" / ")));
        // The campus is free again in both outcomes, and the addition was sent one time in all.
        QTRY_VERIFY(subjectsDialog->campusDropdown()->isEnabled());
        QCOMPARE(server->requestsTo("POST", kSubjectsPath).size(), 1);
    }

    void aRefusedAdditionShowsTheErrorAndKeepsTheLists()
    {
        server->onAdmin("GET", "classes/1/subjects",
                        FakeReply::json(200, subjects(Json::array({Json{{"id", 11}, {"name", "English"}}}))));
        server->onAdmin("POST", "classes/1/subjects", FakeReply::json(422, Json{{"error", "Already taught."}}));
        ClassesScreen* screen = open();
        QTest::mouseClick(cardButton(screen, 1, "subjects"), Qt::LeftButton);
        auto* subjectsDialog = dialog<ClassSubjectsDialog>();
        QTRY_COMPARE(subjectsDialog->chips()->chips().size(), 1);
        choose(subjectsDialog->addDropdown(), "Computer");
        QTest::mouseClick(subjectsDialog->addButton(), Qt::LeftButton);
        QTRY_COMPARE(snack(), QString("Already taught."));
        QTRY_VERIFY(!subjectsDialog->isBusy());
        QCOMPARE(subjectsDialog->chips()->chips().size(), 1);
        // A refusal changes nothing on the server, so the subjects are not read a second time.
        QCOMPARE(server->requestsTo("GET", kSubjectsPath).size(), 1);
        QVERIFY(subjectsDialog->addButton()->isEnabled());  // the choice stays for another try
    }

    void aFailedSubjectsLoadKeepsTheCampusChoiceUsable()
    {
        // Only the first read fails; a later one, here for the other campus, gets the standing
        // reply with no subjects.
        server->enqueueAdmin("GET", "classes/1/subjects", FakeReply::json(500, Json{{"error", "Subjects are down."}}));
        server->onAdmin("GET", "classes/1/subjects", FakeReply::json(200, subjects(Json::array())));
        ClassesScreen* screen = open();
        QTest::mouseClick(cardButton(screen, 1, "subjects"), Qt::LeftButton);
        auto* subjectsDialog = dialog<ClassSubjectsDialog>();
        QTRY_VERIFY(subjectsDialog->errorLabel()->isVisible());
        QCOMPARE(subjectsDialog->errorLabel()->text(), QString("Subjects are down."));
        QVERIFY(subjectsDialog->loadSign()->errorBox()->retryButton()->isVisible());
        QVERIFY(subjectsDialog->chips()->chips().isEmpty());
        // The campus choice has to stay usable after the error, since choosing again is a way out
        // besides the retry button. The new load then clears the error text.
        QVERIFY(subjectsDialog->campusDropdown()->isEnabled());
        choose(subjectsDialog->campusDropdown(), "City");
        QTRY_VERIFY(subjectsDialog->emptyLabel()->isVisible());
        QVERIFY(!subjectsDialog->errorLabel()->isVisible());
    }

    // ---- The demo school ----------------------------------------------------------------

    void theDemoSchoolKeepsWhatThePageChanges()
    {
        // Replaces the server made by init() before anything has connected to it. The context is
        // built against the new one, with the token the demo school hands out on signing in.
        server = std::make_unique<FakeServer>();
        demo::DemoSchool school(*server);
        context = std::make_unique<AdminContext>(
            AdminApi(ApiClient::create(server->baseUrl().toString(), school.signIn())), "Sara Ahmed",
            std::make_shared<MemoryStore>());
        ClassesScreen* screen = openInShell();
        // A lower bound instead of an exact number, so the demo data may grow without breaking
        // this test.
        QVERIFY(screen->classesView()->cardsView()->model()->rowCount() >= 5);

        // A rename shows after the reload.
        QTest::mouseClick(cardButton(screen, 1, "rename"), Qt::LeftButton);
        auto* name = dialog<FormDialog>();
        // The dialog opens with the current name in it; selecting it lets the typed text replace
        // it instead of being added to it.
        nameField(name)->lineEdit()->selectAll();
        QTest::keyClicks(nameField(name)->lineEdit(), "Playgroup");
        QTest::mouseClick(name->saveButton(), Qt::LeftButton);
        // Each part is checked again on every try: the view may be missing while the page reloads,
        // and a row of -1 must not be asked for its texts.
        QTRY_VERIFY(screen->classesView() && rowOf(screen, 1) >= 0 && cardTexts(screen, 1).contains("Playgroup"));

        // A section added to a class stays with it.
        const int sectionsBefore = int(screen->classesView()->data().items.first().sections.size());
        QTest::mouseClick(cardButton(screen, 1, "addSection"), Qt::LeftButton);
        QDialog* choice = nullptr;
        QTRY_VERIFY([&] {
            for (QDialog* d : host->findChildren<QDialog*>())
                if (d->isVisible() && d->windowTitle() == "Add section to Playgroup")
                    choice = d;
            return choice != nullptr;
        }());
        // Takes whichever section is offered last, so the test does not depend on the names in the
        // demo data.
        QTest::mouseClick(choice->findChildren<QPushButton*>().last(), Qt::LeftButton);
        QTRY_COMPARE(snack(), QString("Section added"));
        QTRY_VERIFY(screen->classesView() &&
                    screen->classesView()->data().items.first().sections.size() == sectionsBefore + 1);

        // A subject linked at one campus is taught there only.
        QTest::mouseClick(cardButton(screen, 1, "subjects"), Qt::LeftButton);
        auto* subjectsDialog = dialog<ClassSubjectsDialog>();
        QTRY_VERIFY(subjectsDialog->subjects());
        const int atMain = int(subjectsDialog->chips()->chips().size());
        choose(subjectsDialog->campusDropdown(), "City Campus");
        // Waits for the loaded subjects and the campus id together, since either alone could still
        // describe the state before the switch.
        QTRY_VERIFY(subjectsDialog->subjects() && subjectsDialog->campusId() == 2);
        choose(subjectsDialog->addDropdown(), "Computer");
        QTest::mouseClick(subjectsDialog->addButton(), Qt::LeftButton);
        // Compared with the count at the main campus, so this relies on both campuses starting
        // with the same number of subjects for this class.
        QTRY_COMPARE(subjectsDialog->chips()->chips().size(), atMain + 1);
        choose(subjectsDialog->campusDropdown(), "Main Campus");
        QTRY_VERIFY(subjectsDialog->subjects() && subjectsDialog->campusId() == 1);
        // Back at the main campus the count is unchanged, so the addition was kept for the other
        // campus alone.
        QCOMPARE(subjectsDialog->chips()->chips().size(), atMain);
    }
};

QTEST_MAIN(ClassesScreenTest)
#include "tst_classes_screen.moc"
