#pragma once
// Reply models of the student endpoints: list rows of students, parents and online
// applications, the full student record, the option lists of the student form, the school's
// class-sections and sessions, the classes overview, the subjects of a class, the result of a
// bulk delete and of a search by phone number.
//
// Every reader takes one decoded JSON object and is lenient about values and strict about
// shape: integers are read by asInt, texts by asText, dates as the day written (writtenDay),
// a boolean only counts when it is the JSON true, and a missing member gives 0, "", none,
// false or an empty list. A member that must be a list and is something else, or a list element that must be
// an object and is not, fails the whole reading with TypeError.

#include "core/models/json.h"

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace zorvane {

// An insertion-ordered map from an id to a text: setting an id again replaces its text and
// keeps its place.
class IdTextMap {
public:
    using Entry = std::pair<std::int64_t, QString>;

    IdTextMap() = default;
    IdTextMap(std::initializer_list<Entry> entries)
    {
        for (const auto& [id, text] : entries)
            set(id, text);
    }

    void set(std::int64_t id, const QString& text)
    {
        for (auto& entry : entries_)
            if (entry.first == id) {
                entry.second = text;
                return;
            }
        entries_.emplace_back(id, text);
    }
    bool contains(std::int64_t id) const
    {
        for (const auto& entry : entries_)
            if (entry.first == id)
                return true;
        return false;
    }
    QString value(std::int64_t id, const QString& fallback = {}) const
    {
        for (const auto& entry : entries_)
            if (entry.first == id)
                return entry.second;
        return fallback;
    }
    QList<std::int64_t> keys() const
    {
        QList<std::int64_t> out;
        for (const auto& entry : entries_)
            out.append(entry.first);
        return out;
    }
    bool isEmpty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    bool operator==(const IdTextMap&) const = default;

    // From a list of {"id", "name"} objects, in order (missing or null: empty).
    static IdTextMap fromIdNameList(const Json& list);

private:
    std::vector<Entry> entries_;
};

// One student in a list (student list pages, siblings, a family's children).
struct StudentRow {
    std::int64_t id = 0;
    std::optional<QDate> dob;
    QString registrationNo;
    QString name;
    QString fatherName;
    QString gender;
    QString className;
    QString sectionName;
    bool isExpelled = false;

    static StudentRow fromJson(const Json& object);
    // "Class 5 - Blue", or "Class 5" when the section name is empty.
    QString classLabel() const;
};

// One phone number of a student's family.
struct MobileEntry {
    QString number;
    QString holder;    // whose phone it is
    QString relation;  // the holder's relation to the student
    bool isDefault = false;

    static MobileEntry fromJson(const Json& object);
    Json toJson() const;

    friend bool operator==(const MobileEntry&, const MobileEntry&) = default;
};

// The full record of one student (GET "students/<id>"). The answer carries many more keys
// than the typed members; the form reads them back through str() and raw.
struct StudentDetail {
    Json raw = Json::object();  // the whole answer, unchanged
    std::int64_t id = 0;
    std::int64_t classSectionId = 0;
    QString registrationNo;
    QString name;
    QString fatherName;
    QString motherName;
    QString guardianName;
    QString gender;
    QString cnic;  // the father's identity-card number
    QString studentCnic;
    QString email;
    QString religion;
    QString address;
    QString postalAddress;
    QString remarks;
    std::optional<QDate> dob;
    std::optional<QDate> admissionDate;
    bool isExpelled = false;
    QList<MobileEntry> mobiles;

    static StudentDetail fromJson(const Json& object);
    // The answer's value under key by asText: "" when the key is missing or null.
    QString str(const QString& key) const;
};

// A transport driver, with the campus it serves.
struct DriverOption {
    std::int64_t campusId = 0;
    std::int64_t id = 0;
    QString name;

    friend bool operator==(const DriverOption&, const DriverOption&) = default;
};

// A fee group, with its campus and class.
struct FeeGroupOption {
    std::int64_t campusId = 0;
    std::int64_t classId = 0;
    std::int64_t id = 0;
    QString name;

    friend bool operator==(const FeeGroupOption&, const FeeGroupOption&) = default;
};

// The option lists of the student form (GET "lookups/student-form").
struct StudentFormLookups {
    IdTextMap feeTypes;
    QList<DriverOption> drivers;
    QList<FeeGroupOption> feeGroups;

    static StudentFormLookups fromJson(const Json& object);
};

// One class-section of the school: a class with one of its sections, on one campus.
struct ClassSectionOption {
    std::int64_t id = 0;  // sent by requests as "classSectionId"
    std::int64_t classId = 0;
    std::int64_t sectionId = 0;
    std::int64_t campusId = 0;
    QString className;
    QString sectionName;

    static ClassSectionOption fromJson(const Json& object);

    friend bool operator==(const ClassSectionOption&, const ClassSectionOption&) = default;
};

// The school's class-sections and sessions (GET "lookups/classes"): every class, section and
// session picker is filled from it.
struct ClassLookups {
    QList<ClassSectionOption> classSections;  // in the server's order
    IdTextMap sessions;                       // session id to its label, "2024-2025"
    std::optional<std::int64_t> currentSessionId;  // the first session marked current

    static ClassLookups fromJson(const Json& object);
    // Class id to class name: a class sits where its first class-section does and keeps the
    // name of its last one.
    IdTextMap classes() const;
    // The class-sections of one class, in list order.
    QList<ClassSectionOption> sectionsOf(std::int64_t classId) const;
};

// One section of a class on the classes overview.
struct SectionInfo {
    std::int64_t id = 0;  // the class-section id
    std::int64_t sectionId = 0;
    std::int64_t students = 0;
    QString name;

    static SectionInfo fromJson(const Json& object);
};

// One class on the classes overview.
struct ClassInfo {
    std::int64_t id = 0;
    std::int64_t students = 0;
    QString name;
    QList<SectionInfo> sections;

    static ClassInfo fromJson(const Json& object);
};

// The classes overview (GET "classes").
struct ClassesData {
    QList<ClassInfo> items;
    IdTextMap allSections;  // every section name of the school

    static ClassesData fromJson(const Json& object);
};

// One family (father) in the paged parents list.
struct ParentRow {
    QString cnic;
    QString fatherName;
    std::int64_t children = 0;  // how many children are enrolled

    static ParentRow fromJson(const Json& object);
};

// One family (GET "parents/<cnic>").
struct Family {
    QString cnic;
    QString fatherName;
    QList<StudentRow> children;
    QList<MobileEntry> mobiles;  // from "mobileNo", "mobileHolder", "relation"; never a default

    static Family fromJson(const Json& object);
};

// The subjects of one class (GET "classes/<classId>/subjects").
struct ClassSubjects {
    IdTextMap existing;   // class-subject link id to subject name
    IdTextMap available;  // subject id to subject name

    static ClassSubjects fromJson(const Json& object);
};

// One online admission application.
struct ApplicationRow {
    std::int64_t id = 0;
    QString name;
    QString fatherName;
    QString phone;
    QString address;
    QString className;  // the class applied for
    std::optional<QDate> date;

    static ApplicationRow fromJson(const Json& object);
};

// The answer of a bulk delete of students.
struct BulkDeleteResult {
    std::int64_t deleted = 0;
    IdTextMap skipped;  // student id to the server's reason

    static BulkDeleteResult fromJson(const Json& object);
};

// One student found by a phone number.
struct ContactRow {
    std::int64_t id = 0;
    QString registrationNo;
    QString name;
    QString fatherName;
    QString cnic;
    QString postalAddress;
    QString className;
    QString sectionName;
    QString campusName;
    QString officeTelephone;
    QString residenceTelephone;
    QList<MobileEntry> mobiles;

    static ContactRow fromJson(const Json& object);
};

// The answer of a search by phone number.
struct ContactResult {
    QString found;  // what kind of record matched ("Students" links to the student pages)
    QList<ContactRow> items;

    static ContactResult fromJson(const Json& object);
};

}  // namespace zorvane
