// A discount or fine on ticked slips: nothing loads before Search, rows start at the amount
// of the criteria, rows go in tick order, and the refusals before anything is sent.
#include "features/admin/fees/extra_fee_screen.h"
#include "features/admin/fees/fee_setup_fixture.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

Json extraRow(int id, const char* reg)
{
    return Json{{"id", id}, {"registrationNo", reg}, {"studentName", std::string("Student ") + reg},
                {"fName", "Father"}, {"className", "Grade 1 - A"}};
}

// A list of `count` slips served in the pages the request asks for, with the total.
FakeReply pageOf(const RecordedRequest& r, int count)
{
    const int page = r.queryValue("page").value_or("1").toInt();
    const int size = r.queryValue("pageSize").value_or("20").toInt();
    Json items = Json::array();
    for (int i = (page - 1) * size; i < std::min(count, page * size); ++i)
        items.push_back(extraRow(1000 + i, ("R-" + std::to_string(i + 1)).c_str()));
    return FakeReply::json(200, Json{{"items", items}, {"total", count}});
}

}  // namespace

class ExtraFeeScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    ExtraFeeScreen* screen = nullptr;

    void open()
    {
        f.start();
        f.server->onAdmin("GET", "fees/types",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", 3}, {"typeName", "Fine"}},
                                                                           Json{{"id", 4}, {"typeName", "Discount"}}})}}));
        f.server->onAdmin("GET", "fees/extra",
                          FakeReply::json(200, Json{{"items", Json::array({extraRow(71, "R-1"), extraRow(72, "R-2"),
                                                                           extraRow(73, "R-3")})}}));
        f.server->onAdmin("POST", "fees/extra", FakeReply::json(200, Json{{"message", "Extra fee added."}}));
        // The slips charged, read before a save for the equal lines they already hold: none.
        f.server->onPrefix("GET", QByteArray(fake::FakeServer::adminPrefix) + "fees/slips/",
                           FakeReply::json(200, Json{{"lines", Json::array()}}));
        screen = f.open(new ExtraFeeScreen);
        QTRY_VERIFY(screen->picker()->campusId().has_value());
        QTRY_COMPARE(screen->findChild<PickDropdown*>("feeTypeId")->items().size(), 2);
    }

    void pressSearch() { QTest::mouseClick(screen->findChild<QPushButton*>("search"), Qt::LeftButton); }
    void pressSave() { QTest::mouseClick(screen->findChild<QPushButton*>("save"), Qt::LeftButton); }
    void searchRows()
    {
        pressSearch();
        QTRY_VERIFY(screen->rows().has_value());
        f.forgetFound();
    }
    void tick(int row)
    {
        auto* model = screen->table()->table()->tableView()->model();
        model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }
    // The amount's field, opened as a click on the row's input opens it.
    AppTextField* rowAmount(int row) const
    {
        auto* view = screen->table()->table()->tableView();
        QApplication::processEvents();  // a field closed a moment ago is gone
        // The amount is the row's only input, whichever column the check boxes take.
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QModelIndex index = view->model()->index(row, column);
            if (!(view->model()->flags(index) & Qt::ItemIsEditable))
                continue;
            if (!view->indexWidget(index))
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            return qobject_cast<AppTextField*>(view->indexWidget(index));
        }
        return nullptr;
    }

private slots:
    void cleanup() { f.stop(); }

    void searchSendsTheChoiceAndCopiesTheAmount()
    {
        open();
        f.settle();
        QVERIFY(f.sent("GET", "fees/extra").isEmpty());
        type(screen->findChild<AppTextField*>("amount"), "500");
        searchRows();
        QCOMPARE(QString::fromUtf8(f.sent("GET", "fees/extra").at(0).rawQuery),
                 QString("campusId=1&classId=-1&month=%1&pageSize=200").arg(QDate::currentDate().toString("yyyy-MM")));
        QTRY_VERIFY(rowAmount(0));
        QCOMPARE(rowAmount(0)->text(), QString("500"));
        // A later change of the criteria's amount leaves the listed rows alone.
        type(screen->findChild<AppTextField*>("amount"), "700");
        QCOMPARE(rowAmount(2)->text(), QString("500"));
    }

    // Rows go in the order they were ticked; ticking all puts them in table order.
    void rowsGoInTickOrder_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("body");
        QTest::newRow("third then first") << false
                                          << R"({"feeTypeId":3,"rows":[{"slipId":73,"amount":0.0},{"slipId":71,"amount":1250.0}]})";
        QTest::newRow("all") << true
                             << R"({"feeTypeId":3,"rows":[{"slipId":71,"amount":1250.0},{"slipId":72,"amount":0.0},{"slipId":73,"amount":0.0}]})";
    }
    void rowsGoInTickOrder()
    {
        QFETCH(bool, all);
        QFETCH(QString, body);
        open();
        choose(screen->findChild<PickDropdown*>("feeTypeId"), "Fine");
        searchRows();
        QTRY_VERIFY(rowAmount(0));
        type(rowAmount(0), "1,250");
        if (all) {
            tick(2);
            // The header's box ticks every row, in table order.
            screen->table()->table()->tableView()->header()->toggleCheckBox();
        } else {
            tick(2);
            tick(0);
        }
        pressSave();
        QTRY_COMPARE(f.sent("POST", "fees/extra").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "fees/extra").at(0)), body);
        QTRY_VERIFY(f.snacks.contains("Extra fee added."));
    }

    void refusalsSendNothing_data()
    {
        QTest::addColumn<bool>("type");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("snack");
        QTest::newRow("no row ticked") << true << false << "0" << "error: Plaese select atleast one student before continue";
        QTest::newRow("no fee type") << false << true << "0" << "error: Select the fee type.";
        QTest::newRow("unreadable amount") << true << true << "12a" << "";
    }
    void refusalsSendNothing()
    {
        QFETCH(bool, type);
        QFETCH(bool, ticked);
        QFETCH(QString, amount);
        QFETCH(QString, snack);
        open();
        if (type)
            choose(screen->findChild<PickDropdown*>("feeTypeId"), "Discount");
        searchRows();
        QTRY_VERIFY(rowAmount(1));
        zorvane::testing::type(rowAmount(1), amount);
        if (ticked)
            tick(1);
        pressSave();
        if (snack.isEmpty())
            QTRY_COMPARE(rowAmount(1)->errorText(), std::optional<QString>("Enter a number"));
        else
            QTRY_COMPARE(f.snacks, QStringList{snack});
        f.settle();
        QVERIFY(f.sent("POST", "fees/extra").isEmpty());
        QCOMPARE(rowAmount(1)->text(), amount);
    }

    // A tick changes its row only: an amount being typed in another row stays open with what
    // was typed, and the closed amounts show their texts.
    void aTickLeavesTheAmountBeingTyped()
    {
        open();
        searchRows();
        AppTextField* typing = rowAmount(0);
        QVERIFY(typing);
        type(typing, "35");
        tick(2);
        QCOMPARE(rowAmount(0), typing);
        QCOMPARE(typing->text(), QString("35"));
        QCOMPARE(screen->selected(), QList<int>{2});
        QCOMPARE(cellText(screen->table(), 0, 4), QString("35"));
        QCOMPARE(cellText(screen->table(), 1, 4), QString("0"));
    }

    // A class larger than one page: every slip is listed, and "tick all" charges every one.
    void everySlipOfALargeClassIsListedAndCharged()
    {
        open();
        f.server->onAdmin("GET", "fees/extra", [](const RecordedRequest& r) { return pageOf(r, 230); });
        choose(screen->findChild<PickDropdown*>("feeTypeId"), "Fine");
        searchRows();
        QCOMPARE(screen->rows()->size(), std::size_t(230));
        const auto asked = f.sent("GET", "fees/extra");
        QCOMPARE(asked.size(), 2);
        const QString month = QDate::currentDate().toString("yyyy-MM");
        QCOMPARE(QString::fromUtf8(asked.at(0).rawQuery), QString("campusId=1&classId=-1&month=%1&pageSize=200").arg(month));
        QCOMPARE(QString::fromUtf8(asked.at(1).rawQuery),
                 QString("campusId=1&classId=-1&month=%1&pageSize=200&page=2").arg(month));
        screen->table()->table()->tableView()->header()->toggleCheckBox();
        pressSave();
        QTRY_COMPARE(f.sent("POST", "fees/extra").size(), 1);
        const Json rows = f.sent("POST", "fees/extra").at(0).json().at("rows");
        QCOMPARE(rows.size(), std::size_t(230));
        QCOMPARE(rows.front().at("slipId"), Json(1000));
        QCOMPARE(rows.back().at("slipId"), Json(1229));
        QTRY_VERIFY(f.snacks.contains("Extra fee added."));
    }

    // A total the server overstates ends with the first page that has no rows.
    void anOverstatedTotalStopsAtAnEmptyPage()
    {
        open();
        f.server->onAdmin("GET", "fees/extra", [](const RecordedRequest& r) {
            const bool first = !r.queryValue("page").has_value();
            return FakeReply::json(200, Json{{"items", first ? Json::array({extraRow(1, "R-1"), extraRow(2, "R-2")})
                                                             : Json::array()},
                                             {"total", 900}});
        });
        searchRows();
        QCOMPARE(screen->rows()->size(), std::size_t(2));
        QCOMPARE(f.sent("GET", "fees/extra").size(), 2);
    }

    // A search that fails after one that listed slips leaves none of them to charge: the
    // failure stands in their place, the save is gone, and "Try again" searches once more.
    void aFailedSearchDropsTheEarlierRows()
    {
        open();
        choose(screen->findChild<PickDropdown*>("feeTypeId"), "Discount");
        searchRows();
        tick(0);
        f.server->enqueueAdmin("GET", "fees/extra", FakeReply::json(500, Json{{"error", "Slips are down."}}));
        pressSearch();
        QTRY_VERIFY(!screen->rows().has_value());
        auto* sign = screen->findChild<RecordList*>("extraFeeList")->loadSign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QVERIFY(sign->isVisible());
        bool said = false;
        for (QLabel* label : sign->findChildren<QLabel*>())
            said = said || (label->isVisible() && label->text() == "Slips are down.");
        QVERIFY(said);
        QVERIFY(!screen->findChild<QPushButton*>("save")->isVisible());
        QVERIFY(!screen->table()->isVisible());
        QPushButton* retry = buttonOf(sign, "Try again");
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(screen->rows().has_value());
        QCOMPARE(f.sent("GET", "fees/extra").size(), 3);
        QVERIFY(!sign->isVisible());
        // The ticks of the search before went with its rows.
        pressSave();
        f.settle();
        QCOMPARE(f.snacks.last(), QString("error: Plaese select atleast one student before continue"));
        QVERIFY(f.sent("POST", "fees/extra").isEmpty());
    }

    void anEmptyListHasNoSave()
    {
        open();
        f.server->onAdmin("GET", "fees/extra", FakeReply::json(200, Json{{"items", Json::array()}}));
        searchRows();
        QVERIFY(screen->table()->showsEmptyText());
        QVERIFY(!screen->findChild<QPushButton*>("save")->isVisible());
    }
};

QTEST_MAIN(ExtraFeeScreenTest)
#include "tst_extra_fee_screen.moc"
