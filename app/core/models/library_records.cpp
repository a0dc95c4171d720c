#include "core/models/library_records.h"

namespace zorvane {

const std::vector<RecordField<LibraryRecord>>& LibraryRecord::fields()
{
    using R = LibraryRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"campusId", &R::campusId},
        {"campusName", &R::campusName},
        {"code", &R::code},
        {"libraryName", &R::libraryName},
        {"openingTime", &R::openingTime},
        {"closingTime", &R::closingTime},
        {"openingValue", &R::openingValue},
        {"closingValue", &R::closingValue},
    };
    return table;
}

const std::vector<RecordField<BookRecord>>& BookRecord::fields()
{
    using R = BookRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"accessionNo", &R::accessionNo},
        {"classficationNo", &R::classficationNo},
        {"title", &R::title},
        {"author", &R::author},
        {"publisher", &R::publisher},
        {"edition", &R::edition},
        {"subject", &R::subject},
        {"yearOfPublishing", &R::yearOfPublishing},
        {"volumeNo", &R::volumeNo},
        {"language", &R::language},
        {"pages", &R::pages},
        {"price", &R::price},
        {"source", &R::source},
        {"presentPosition", &R::presentPosition},
        {"remarks", &R::remarks},
        {"translator", &R::translator},
        {"cornor", &R::cornor},
    };
    return table;
}

const std::vector<RecordField<BookCopyRecord>>& BookCopyRecord::fields()
{
    using R = BookCopyRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"libraryId", &R::libraryId},
        {"libraryBookListId", &R::libraryBookListId},
        {"library", &R::library},
        {"book", &R::book},
        {"shelfNo", &R::shelfNo},
        {"entryDate", &R::entryDate},
    };
    return table;
}

const std::vector<RecordField<BookIssueRecord>>& BookIssueRecord::fields()
{
    using R = BookIssueRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"libraryBookRecordId", &R::libraryBookRecordId},
        {"bookname", &R::bookname},
        {"studentId", &R::studentId},
        {"regNo", &R::regNo},
        {"studentName", &R::studentName},
        {"staffId", &R::staffId},
        {"staffName", &R::staffName},
        {"bookCondition", &R::bookCondition},
        {"issuedDate", &R::issuedDate},
        {"dueDate", &R::dueDate},
        {"returnDate", &R::returnDate},
        {"remarks", &R::remarks},
    };
    return table;
}

const std::vector<RecordField<LibraryChoiceRecord>>& LibraryChoiceRecord::fields()
{
    using R = LibraryChoiceRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"name", &R::name},
        {"shelfNo", &R::shelfNo},
    };
    return table;
}

}  // namespace zorvane
