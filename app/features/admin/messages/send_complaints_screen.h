#pragma once
// Complaints about students sent to their families, each with a complaint of its own: the user
// adds students one by one by registration number with the complaint typed beside it, then
// has the server send the whole list in one request, through a record editor: Send is held
// while it runs, a list not yet sent counts as unsaved work, and a send whose answer was lost is
// held until today's sent messages have been read.

#include "core/endpoints/admin_api.h"
#include "core/models/json.h"
#include "shared/admin_ui/page_start.h"

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zorvane {

class AppTextField;
class GridTable;
class RecordEditor;
class SpinnerButton;

class SendComplaintsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SendComplaintsScreen(QWidget* parent = nullptr);

    // The send list, newest first: the server's student with "regNo" and "message" set.
    JsonRows sendList() const;

    AppTextField* regNoField() const { return regNo_; }
    AppTextField* messageField() const { return message_; }
    SpinnerButton* addButton() const { return add_; }
    SpinnerButton* sendButton() const { return send_; }
    GridTable* table() const { return table_; }

private:
    // An entry keeps a number of its own, so a send takes out exactly the entries it sent and
    // keeps one added while it ran.
    struct Entry {
        quint64 key = 0;
        Json row;
    };

    // What Send sends: the entries' registration numbers and complaints, newest first.
    Json body() const;
    void showList();
    void removeEntry(quint64 key);
    QCoro::Task<void> add();
    // Takes the entries a send sent out of the list; one added while it ran stays.
    void sentAway(const Json& sent);

    PageApi api_;
    QList<Entry> entries_;
    quint64 nextKey_ = 1;

    AppTextField* regNo_;
    AppTextField* message_;
    SpinnerButton* add_;
    SpinnerButton* send_;
    GridTable* table_;
    RecordEditor* sending_;
    PageStart pageStart_{this, api_, [] {}, true};
};

}  // namespace zorvane
