#pragma once
// The records of the library pages (libraries, the book list, the books record, and the books
// issued to students and to staff), typed over the rows the school sends: each server key is
// named once, in its record's table of fields (see typed_record.h), and the pages read their
// fields, columns and edits through them.

#include "core/models/typed_record.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace zorvane {

struct LibraryRecord {
    std::optional<qint64> id;
    std::optional<qint64> campusId;
    QString campusName;
    QString code;
    QString libraryName;
    // The times as the list shows them ("08:00 AM"); a form sends its "HH:mm" under these keys.
    QString openingTime;
    QString closingTime;
    // The same times as "HH:mm", what the edit dialog starts from.
    QString openingValue;
    QString closingValue;
    Json loaded = Json::object();

    static const std::vector<RecordField<LibraryRecord>>& fields();
};

// A title of the book list.
struct BookRecord {
    std::optional<qint64> id;
    QString accessionNo;
    QString classficationNo;  // the school's own spelling
    QString title;
    QString author;
    QString publisher;
    QString edition;
    QString subject;
    QString yearOfPublishing;
    QString volumeNo;
    QString language;
    QString pages;
    QString price;
    QString source;
    QString presentPosition;
    QString remarks;
    QString translator;
    QString cornor;  // the school's own spelling
    Json loaded = Json::object();

    static const std::vector<RecordField<BookRecord>>& fields();
};

// A copy of a title on a library's shelf (the books record).
struct BookCopyRecord {
    std::optional<qint64> id;
    std::optional<qint64> libraryId;
    std::optional<qint64> libraryBookListId;
    QString library;  // the library's name
    QString book;     // the title
    QString shelfNo;
    std::optional<QDate> entryDate;
    Json loaded = Json::object();

    static const std::vector<RecordField<BookCopyRecord>>& fields();
};

// A copy issued to a student or to a member of staff.
struct BookIssueRecord {
    std::optional<qint64> id;
    std::optional<qint64> libraryBookRecordId;
    QString bookname;
    std::optional<qint64> studentId;
    QString regNo;
    QString studentName;
    std::optional<qint64> staffId;
    QString staffName;
    QString bookCondition;
    std::optional<QDate> issuedDate;
    std::optional<QDate> dueDate;
    std::optional<QDate> returnDate;
    QString remarks;
    Json loaded = Json::object();

    static const std::vector<RecordField<BookIssueRecord>>& fields();
};

// One entry of the library lookups' lists: a library, a title, a member of staff, or a copy
// with its shelf.
struct LibraryChoiceRecord {
    std::optional<qint64> id;
    QString name;
    QString shelfNo;
    Json loaded = Json::object();

    static const std::vector<RecordField<LibraryChoiceRecord>>& fields();
};

}  // namespace zorvane
