#pragma once
// The library pages: libraries, the catalogue of book titles, the copies on the shelves and the
// copies issued to students and to staff. Each is one configuration of RecordScreen.

#include "core/models/json.h"
#include "shared/admin_ui/record_screen.h"

#include <QList>
#include <QString>

#include <utility>

namespace zorvane {

// The copies of the library lookups as choices: "<name> (Shelf <shelfNo>)", in the lookups' order.
QList<std::pair<qint64, QString>> libraryCopyOptions(const Json& lookups);

RecordScreenConfig libraryConfig();
RecordScreenConfig bookListConfig();
RecordScreenConfig booksRecordConfig();
RecordScreenConfig booksIssuedConfig();
RecordScreenConfig booksIssuedToStaffConfig();

class LibraryScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit LibraryScreen(QWidget* parent = nullptr) : RecordScreen(libraryConfig(), parent) {}
};

class BookListScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit BookListScreen(QWidget* parent = nullptr) : RecordScreen(bookListConfig(), parent) {}
};

class BooksRecordScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit BooksRecordScreen(QWidget* parent = nullptr) : RecordScreen(booksRecordConfig(), parent) {}
};

class BooksIssuedScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit BooksIssuedScreen(QWidget* parent = nullptr) : RecordScreen(booksIssuedConfig(), parent) {}
};

class BooksIssuedToStaffScreen : public RecordScreen {
    Q_OBJECT
public:
    explicit BooksIssuedToStaffScreen(QWidget* parent = nullptr) : RecordScreen(booksIssuedToStaffConfig(), parent) {}
};

}  // namespace zorvane
