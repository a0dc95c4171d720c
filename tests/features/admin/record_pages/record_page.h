#pragma once
// One row of the table of record pages (tst_record_pages.cpp): where the menu opens a page and
// what of it the cases need. Every case runs on every row that fills in its part; a part left
// empty leaves that case out for the page. A page adds its row to its area's list
// (pages_<area>.h), never a test of its own.
//
//   {.name = "Hostel Rooms", .location = "/hostel/room", .title = "Hostel Room",
//    .list = "hostel-rooms",                                    // slow and failed list
//    .field = "floor", .save = "hostel-rooms", .fill = {"roomNo=7", "capacity=2"},  // ways out, late refusal
//    .editField = "floor", .otherUser = ..., .bothKept = ...}   // two users on one record

#include "core/endpoints/admin_api.h"
#include "core/http/query_map.h"
#include "core/models/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

namespace zorvane::testing {

struct RecordPage {
    // The row's name in the table; the menu's name of the page.
    QString name{};
    // Where the menu opens the page ("/hostel/room").
    QString location{};
    // The page's title, as a refusal that comes after the page was left names it on the window.
    QString title{};

    // The list: the admin endpoint of its GET ("hostel-rooms"). With `paged`, page 2 of it is
    // made to fail, once `prepare` has saved records enough for more than one page (the demo
    // school's own are fewer).
    QByteArray list{};
    bool paged = false;
    // For a list that comes with a search (a budget's figures): what to fill in, as `fill`
    // reads ("criteria": the first choice of each of the page's criteria left empty), before
    // the button of this name is pressed; no button: the list comes once the steps are done
    // (a class's homework once its subject is chosen); neither: the list comes with the page.
    QStringList listSteps{};
    QString listButton{};
    // Brings the demo school to what a case needs before the page opens (more records than
    // one page holds, for `paged`; the record two users edit), as another user would through
    // the API.
    std::function<QCoro::Task<void>(AdminApi api)> prepare{};
    // The list is a choice list of the form that saves to `save`: while it has failed, Save
    // sends nothing.
    bool listFeedsForm = false;

    // The add or edit form on the page: a text field by its form key or object name, where its
    // save goes, and what else must be filled for Save to send ("key=text" replaces a text
    // field's text, "key#i" picks the i-th choice of a drop-down).
    QString field{};
    QByteArray saveMethod = "POST";
    QByteArray save{};
    // The text of the button that saves the form.
    QString saveLabel = QStringLiteral("Save");
    QStringList fill{};
    // What `field` and `fill` fill in leaves empty a day the demo school needs, which refuses the
    // save: the work stays on the page, and nothing of it is replaced.
    bool refused = false;
    // What the page says when no read can show whether a save whose answer was lost was booked
    // (no page shows a password): the save then stays held.
    QString untold{};
    // What a save needs chosen before the form takes it at all (the class and subject a
    // homework is for), filled in as listSteps reads as soon as the page has opened.
    QStringList formSteps{};
    // The key the school names `field` by in a refusal, where that is not `field` itself.
    QString errorKey{};
    // A save made with the page's own controls where nothing is typed (a section added to a
    // class): pressed in place of typing into `field` and pressing Save. Nothing unsaved stands,
    // so leaving asks nothing.
    std::function<void(QWidget* page)> act{};

    // Two users on one record. openEdit opens the edit of the first record (by default the
    // first row's Edit; on a page whose record comes with a search, `listButton`, the record
    // searched is edited in place); otherUser saves a change of another field as a second
    // user would, through the API, while this user's edit is open (`read`: the query the page
    // read its record with); editField is the text field this user changes; bothKept checks
    // the body this user's save sent (QVERIFY/QCOMPARE inside); otherKept reads the school
    // after that save and answers what of the other user's change is gone ("" when it stands).
    std::function<void(QWidget* page)> openEdit{};
    // The row whose Edit openEdit presses by default (the first row the school may change).
    int editRow = 0;
    std::function<QCoro::Task<void>(AdminApi api, QueryMap read)> otherUser{};
    QString editField{};
    // This user's change where it is not typed (a package picked in a row's drop-down), in
    // place of editField; QVERIFY inside.
    std::function<void(QWidget* page)> change{};
    // What this user types in place of editField's text (a number in a form that nests it,
    // checked by bothKept); none: " 2" after the text, which the body carries under editField.
    QString editText{};
    QByteArray editMethod = "PUT";
    std::function<void(const Json& sent)> bothKept{};
    std::function<QCoro::Task<QString>(AdminApi api, QueryMap read)> otherKept{};
    // What the page tells this user once the save went through (the message's beginning), and
    // nothing in error; none: not checked (a dialog that closes says it).
    QString savedText{};

    // A record another user moves off the list as this user read it, while this user edits
    // editField of row editRow (or makes `change`, or types editText in its place):
    // movedSearch is what this user searched the list's search field for first, searchFirst
    // the search of a page with criteria of its own (neither: the list as it comes); moveAway
    // the other user's change (renamed out of that search, pages away, or deleted). movedKept
    // checks the body this user's save sent; none: the record is gone, and nothing may be sent
    // over it.
    QString movedSearch{};
    std::function<void(QWidget* page)> searchFirst{};
    std::function<QCoro::Task<void>(AdminApi api)> moveAway{};
    std::function<void(const Json& sent)> movedKept{};

    // Where the records the edit opens are kept: "GET <records>" lists them and
    // "PUT <records>/<id>" keeps every key it is given, so that another client can give them
    // nulls, keys no form shows and numbers written as text. With readsOne the edit reads its
    // record by id ("GET <records>/<id>") rather than taking the row.
    QByteArray records{};
    bool readsOne = false;
    // A page that edits one record it opens with (the school, a package by its id): "GET
    // <record>" reads it (the answer's member `recordIn`, when given) and "PUT <record>" keeps
    // what it is given; the edit is the page itself (openEdit).
    QByteArray record{};
    QByteArray recordIn{};
    // Where the record is put when not at `record`: "PUT <recordSave>/<its id>".
    QByteArray recordSave{};
    // The edit's endpoint takes a body of its own (a user's role is shown but never sent): only
    // the keys of that body go, each the record holds exactly as loaded.
    bool formKeys = false;
    // Keys the endpoint takes as numbers: they go as the number loaded, also when it came as text.
    QStringList numbers{};
};

// Saves copies of the list's first record, each with its own `nameKey`, until the list holds
// more than one page.
inline std::function<QCoro::Task<void>(AdminApi api)> copiesOfFirst(QByteArray endpoint, std::string nameKey)
{
    return [endpoint, nameKey](AdminApi api) -> QCoro::Task<void> {
        const QString path = QString::fromLatin1(endpoint);
        const Json list = co_await api.getMap(path);
        const Json first = list.at("items").at(0);
        for (int copy = 1; copy <= 16; ++copy) {
            Json record = first;
            record.erase("id");
            record[nameKey] = first.value(nameKey, std::string()) + " " + std::to_string(copy);
            co_await api.post(path, record);
        }
    };
}

}  // namespace zorvane::testing
