#pragma once
// What the fee setup screen tests share: a shell over the fake server with a signed-in user
// of two campuses, a window that records the snack messages, the school's classes for the
// campus and class pickers, and small ways to reach the table's buttons and cells.

#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "core/models/admin_models.h"
#include "core/session/shell_context.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "support/task_result.h"
#include "support/under_way.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>

#include <chrono>
#include <memory>

namespace zorvane::fees_test {

using fake::FakeReply;
using fake::FakeServer;
using fake::Json;
using fake::RecordedRequest;

// The shell as the screens see it: the API over the fake server and the signed-in user.
class FakeShell : public QObject, public ShellContext {
public:
    FakeShell(const QString& baseUrl, QList<AdminCampus> campuses, QString token = QString("t"))
        : api_(ApiClient::create(baseUrl, token))
    {
        AdminMe me;
        me.fullName = "Sara Ahmed";
        me.campuses = std::move(campuses);
        me_ = me;
    }
    AdminApi& api() override { return api_; }
    const std::optional<AdminMe>& me() const override { return me_; }

private:
    AdminApi api_;
    std::optional<AdminMe> me_;
};

// Class 1 and Class 4 on Main, Class 2 on City.
inline Json classLookups()
{
    return Json{{"sessions", Json::array()},
                {"classSections",
                 Json::array({
                     Json{{"id", 100}, {"classId", 1}, {"className", "Class 1"}, {"sectionId", 1}, {"sectionName", "A"}, {"campusId", 1}},
                     Json{{"id", 101}, {"classId", 4}, {"className", "Class 4"}, {"sectionId", 1}, {"sectionName", "A"}, {"campusId", 1}},
                     Json{{"id", 200}, {"classId", 2}, {"className", "Class 2"}, {"sectionId", 1}, {"sectionName", "A"}, {"campusId", 2}},
                 })}};
}

inline void fastSnacks()
{
    using namespace std::chrono_literals;
    SnackHost::setDefaultTimings(SnackTimings{20ms, 20ms, 0ms});
}

struct Fixture {
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<demo::DemoSchool> school;
    std::unique_ptr<FakeShell> shell;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
    QStringList snacks;  // "error: " before an error message

    void start(QList<AdminCampus> campuses = {{1, "Main"}, {2, "City"}})
    {
        server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, classLookups()));
        shell = std::make_unique<FakeShell>(server->baseUrl().toString(), std::move(campuses));
        router = std::make_unique<Router>(adminPages());
        snacks.clear();
    }

    // The demo school instead of scripted replies, signed in as its office user.
    void startDemo()
    {
        server = std::make_unique<FakeServer>();
        school = std::make_unique<demo::DemoSchool>(*server);
        QList<AdminCampus> campuses;
        for (const demo::Campus& campus : demo::campuses())
            campuses.append({campus.id, QString::fromLatin1(campus.name)});
        shell = std::make_unique<FakeShell>(server->baseUrl().toString(), campuses, school->signIn());
        router = std::make_unique<Router>(adminPages());
        snacks.clear();
    }

    void stop()
    {
        testing::awaitLastAnswers(server.get());
        window.reset();
        testing::finishCalls(server.get());
        router.reset();
        shell.reset();
        school.reset();
        server.reset();
    }

    // A search says how many records it found ("… found."): once the window's messages are out,
    // those lines are taken off `snacks`, so that a test compares what the page said after it.
    void forgetFound()
    {
        if (!window)
            return;
        SnackHost* host = SnackHost::of(window.get());
        QTRY_COMPARE(host->pendingCount(), 0);
        static const QRegularExpression found(QStringLiteral("^(No record|1 record|\\d+ records) found\\.$"));
        snacks.removeIf([](const QString& line) { return found.match(line).hasMatch(); });
    }

    // Shows the screen inside the shell, 1280 wide.
    template <typename T>
    T* open(T* screen, int width = 1280)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, 900);
        ShellContext::provide(window.get(), shell.get());
        router->provideTo(window.get());
        QObject::connect(SnackHost::of(window.get()), &SnackHost::shown, window.get(),
                         [this](const QString& message, bool error) { snacks << (error ? "error: " : "") + message; });
        auto* column = new QVBoxLayout(window.get());
        column->addWidget(screen);
        window->show();
        return screen;
    }

    QList<RecordedRequest> sent(const QByteArray& method, const QByteArray& endpoint) const
    {
        return server->requestsTo(method, "/api/admin/" + endpoint);
    }
    QList<RecordedRequest> sentWith(const QByteArray& method) const
    {
        QList<RecordedRequest> result;
        for (const RecordedRequest& r : server->requests())
            if (r.method == method)
                result << r;
        return result;
    }

    // Waits until every reply sent before now (or within `delayMs`) has been taken in.
    void settle(int delayMs = 0)
    {
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()).withDelay(delayMs));
        AdminApi api(ApiClient::create(server->baseUrl().toString(), QString("t")));
        QVERIFY(zorvane::testing::runTask(api.getMap("ping")).ok());
        // The ping's answer can come before another connection's: once the server has sent every
        // answer, until each has been taken in (one scripted never to come aside).
        (void)QTest::qWaitFor([this] { return server->owesReplies() || ApiClient::callsUnderWay() == 0; }, 2000);
        QCoreApplication::processEvents();
    }

    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
};

inline QString bodyText(const RecordedRequest& request) { return QString::fromStdString(request.json().dump()); }

// The text of a cell of a table.
inline QString cellText(GridTable* table, int row, int column)
{
    return table->table()->rows().at(std::size_t(row)).cells.at(std::size_t(column)).text;
}

inline QStringList columnTexts(GridTable* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << cellText(table, row, column);
    return texts;
}

// The icon buttons of a cell: their tooltips, in order.
inline QStringList actionTips(GridTable* table, int row, int column)
{
    QStringList tips;
    for (const CellAction& action : table->table()->rows().at(std::size_t(row)).cells.at(std::size_t(column)).actions)
        tips << action.tooltip;
    return tips;
}

// Clicks an icon button of a cell as a user would.
inline void pressAction(GridTable* table, int row, int column, int action)
{
    auto* view = table->table()->tableView();
    QTRY_VERIFY(view && !view->actionRect(row, column, action).isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(row, column, action).center());
}

// An impatient user on a slow server: deletes a row, and while the reply is on its way asks
// for the row's delete again, by the bin or by the Delete key on the current row, confirming
// any question that comes up. `deletes` counts the DELETE requests sent for the row.
inline void deleteRowTwice(QWidget* window, GridTable* table, int row, int column, int bin, bool byKey,
                           const std::function<qsizetype()>& deletes)
{
    pressAction(table, row, column, bin);
    ConfirmPrompt* prompt = nullptr;
    QTRY_VERIFY((prompt = window->findChild<ConfirmPrompt*>()));
    prompt->confirmButton()->click();
    QTRY_COMPARE(deletes(), 1);
    QTRY_VERIFY(!window->findChild<ConfirmPrompt*>());
    if (byKey) {
        auto* view = table->table()->tableView();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_Delete);
    } else {
        pressAction(table, row, column, bin);
    }
    QCoreApplication::processEvents();
    if (auto* again = window->findChild<ConfirmPrompt*>())
        again->confirmButton()->click();
}

// Answers the "Discard changes?" that the last action asked over `window`: "Discard" or "Cancel";
// over a held save the question is whether to leave before checking it.
inline void answerDiscardChanges(QWidget* window, bool discard, const QString& title = "Discard changes?")
{
    ConfirmPrompt* prompt = nullptr;
    QTRY_VERIFY((prompt = window->findChild<ConfirmPrompt*>()) && prompt->isVisible());
    QCOMPARE(prompt->titleLabel()->text(), title);
    QTest::mouseClick(discard ? prompt->confirmButton() : prompt->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!window->findChild<ConfirmPrompt*>());
}

// Picks an entry of a drop-down as a user would.
inline void choose(PickDropdown* drop, const QString& entry)
{
    QVERIFY(drop);
    // The entries may still be on their way, as they are for a user who opens the list early.
    QTRY_VERIFY2(drop->comboBox()->findText(entry) >= 0, qPrintable(entry + " is not offered"));
    const int index = drop->comboBox()->findText(entry);
    drop->comboBox()->setCurrentIndex(index);
    Q_EMIT drop->comboBox()->activated(index);
}

inline QPushButton* buttonOf(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

}  // namespace zorvane::fees_test
