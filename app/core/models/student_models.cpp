#include "core/models/student_models.h"

#include "core/models/json_values.h"

#include <string>

namespace zorvane {

namespace {

// The member under key; null when the object has no such key.
std::int64_t intOf(const Json& object, const char* key) { return asInt(member(object, key)); }
QString textOf(const Json& object, const char* key) { return asText(member(object, key)); }
// Dates of students are days: the day the server wrote, whatever its offset.
std::optional<QDate> dateOf(const Json& object, const char* key) { return writtenDay(member(object, key)); }
// Only the JSON true counts: the text "true" or 1 do not.
bool flagOf(const Json& object, const char* key)
{
    const Json& value = member(object, key);
    return value.is_boolean() && value.get<bool>();
}

// The objects of the list under key, each read by read, in order: missing or null gives an
// empty list; a value that is not a list, or an element that is not an object, fails.
template <typename Read>
auto listOf(const Json& object, const char* key, Read read) -> QList<decltype(read(object))>
{
    QList<decltype(read(object))> out;
    const Json& list = member(object, key);
    if (list.is_null())
        return out;
    if (!list.is_array())
        throw TypeError(std::string("\"") + key + "\" is not a list");
    out.reserve(qsizetype(list.size()));
    for (const Json& element : list) {
        if (!element.is_object())
            throw TypeError(std::string("an element of \"") + key + "\" is not an object");
        out.append(read(element));
    }
    return out;
}

// The calendar year of a date or date-time text; "" when missing or unreadable.
QString yearOf(const Json& value)
{
    const auto date = writtenDay(value);
    return date ? QString::number(date->year()) : QString();
}

}  // namespace

IdTextMap IdTextMap::fromIdNameList(const Json& list)
{
    IdTextMap map;
    if (list.is_null())
        return map;
    if (!list.is_array())
        throw TypeError("an id-to-name list is not a list");
    for (const Json& element : list) {
        if (!element.is_object())
            throw TypeError("an element of an id-to-name list is not an object");
        map.set(intOf(element, "id"), textOf(element, "name"));
    }
    return map;
}

StudentRow StudentRow::fromJson(const Json& object)
{
    StudentRow row;
    row.id = intOf(object, "id");
    row.dob = dateOf(object, "dob");
    row.registrationNo = textOf(object, "registrationNo");
    row.name = textOf(object, "name");
    row.fatherName = textOf(object, "fatherName");
    row.gender = textOf(object, "gender");
    row.className = textOf(object, "className");
    row.sectionName = textOf(object, "sectionName");
    row.isExpelled = flagOf(object, "isExpelled");
    return row;
}

QString StudentRow::classLabel() const
{
    return sectionName.isEmpty() ? className : className + " - " + sectionName;
}

MobileEntry MobileEntry::fromJson(const Json& object)
{
    return {textOf(object, "number"), textOf(object, "holder"), textOf(object, "relation"),
            flagOf(object, "isDefault")};
}

Json MobileEntry::toJson() const
{
    return Json{
        {"number", number.toStdString()},
        {"holder", holder.toStdString()},
        {"relation", relation.toStdString()},
        {"isDefault", isDefault},
    };
}

StudentDetail StudentDetail::fromJson(const Json& object)
{
    StudentDetail d;
    d.raw = object;
    d.id = intOf(object, "id");
    d.classSectionId = intOf(object, "classSectionId");
    d.registrationNo = textOf(object, "registrationNo");
    d.name = textOf(object, "name");
    d.fatherName = textOf(object, "fatherName");
    d.motherName = textOf(object, "motherName");
    d.guardianName = textOf(object, "guardianName");
    d.gender = textOf(object, "gender");
    d.cnic = textOf(object, "cnic");
    d.studentCnic = textOf(object, "studentCnic");
    d.email = textOf(object, "email");
    d.religion = textOf(object, "religion");
    d.address = textOf(object, "address");
    d.postalAddress = textOf(object, "postalAddress");
    d.remarks = textOf(object, "remarks");
    d.dob = dateOf(object, "dob");
    d.admissionDate = dateOf(object, "admissionDate");
    d.isExpelled = flagOf(object, "isExpelled");
    d.mobiles = listOf(object, "mobiles", MobileEntry::fromJson);
    return d;
}

QString StudentDetail::str(const QString& key) const
{
    return asText(member(raw, key.toStdString()));
}

StudentFormLookups StudentFormLookups::fromJson(const Json& object)
{
    StudentFormLookups lookups;
    lookups.feeTypes = IdTextMap::fromIdNameList(member(object, "feeTypes"));
    lookups.drivers = listOf(object, "drivers", [](const Json& d) {
        return DriverOption{intOf(d, "campusId"), intOf(d, "id"), textOf(d, "name")};
    });
    lookups.feeGroups = listOf(object, "feeGroups", [](const Json& g) {
        return FeeGroupOption{intOf(g, "campusId"), intOf(g, "classId"), intOf(g, "id"), textOf(g, "name")};
    });
    return lookups;
}

ClassSectionOption ClassSectionOption::fromJson(const Json& object)
{
    return {intOf(object, "id"),        intOf(object, "classId"),    intOf(object, "sectionId"),
            intOf(object, "campusId"),  textOf(object, "className"), textOf(object, "sectionName")};
}

ClassLookups ClassLookups::fromJson(const Json& object)
{
    ClassLookups lookups;
    const QList<Json> sessions = listOf(object, "sessions", [](const Json& s) { return s; });
    for (const Json& session : sessions) {
        if (flagOf(session, "current")) {
            lookups.currentSessionId = intOf(session, "id");
            break;
        }
    }
    lookups.classSections = listOf(object, "classSections", ClassSectionOption::fromJson);
    for (const Json& session : sessions) {
        const QString label = yearOf(member(session, "from")) + '-' + yearOf(member(session, "to"));
        lookups.sessions.set(intOf(session, "id"), label);
    }
    return lookups;
}

IdTextMap ClassLookups::classes() const
{
    IdTextMap map;
    for (const ClassSectionOption& option : classSections)
        map.set(option.classId, option.className);
    return map;
}

QList<ClassSectionOption> ClassLookups::sectionsOf(std::int64_t classId) const
{
    QList<ClassSectionOption> out;
    for (const ClassSectionOption& option : classSections)
        if (option.classId == classId)
            out.append(option);
    return out;
}

SectionInfo SectionInfo::fromJson(const Json& object)
{
    return {intOf(object, "id"), intOf(object, "sectionId"), intOf(object, "students"), textOf(object, "name")};
}

ClassInfo ClassInfo::fromJson(const Json& object)
{
    return {intOf(object, "id"), intOf(object, "students"), textOf(object, "name"),
            listOf(object, "sections", SectionInfo::fromJson)};
}

ClassesData ClassesData::fromJson(const Json& object)
{
    return {listOf(object, "items", ClassInfo::fromJson), IdTextMap::fromIdNameList(member(object, "allSections"))};
}

ParentRow ParentRow::fromJson(const Json& object)
{
    return {textOf(object, "cnic"), textOf(object, "fatherName"), intOf(object, "children")};
}

Family Family::fromJson(const Json& object)
{
    Family family;
    family.cnic = textOf(object, "cnic");
    family.fatherName = textOf(object, "fatherName");
    family.children = listOf(object, "children", StudentRow::fromJson);
    family.mobiles = listOf(object, "mobiles", [](const Json& m) {
        return MobileEntry{textOf(m, "mobileNo"), textOf(m, "mobileHolder"), textOf(m, "relation"), false};
    });
    return family;
}

ClassSubjects ClassSubjects::fromJson(const Json& object)
{
    return {IdTextMap::fromIdNameList(member(object, "existing")),
            IdTextMap::fromIdNameList(member(object, "available"))};
}

ApplicationRow ApplicationRow::fromJson(const Json& object)
{
    ApplicationRow row;
    row.id = intOf(object, "id");
    row.name = textOf(object, "name");
    row.fatherName = textOf(object, "fatherName");
    row.phone = textOf(object, "phone");
    row.address = textOf(object, "address");
    row.className = textOf(object, "className");
    row.date = dateOf(object, "date");
    return row;
}

BulkDeleteResult BulkDeleteResult::fromJson(const Json& object)
{
    BulkDeleteResult result;
    result.deleted = intOf(object, "deleted");
    const QList<Json> skipped = listOf(object, "skipped", [](const Json& s) { return s; });
    for (const Json& entry : skipped)
        result.skipped.set(intOf(entry, "id"), textOf(entry, "reason"));
    return result;
}

ContactRow ContactRow::fromJson(const Json& object)
{
    ContactRow row;
    row.id = intOf(object, "id");
    row.registrationNo = textOf(object, "registrationNo");
    row.name = textOf(object, "name");
    row.fatherName = textOf(object, "fatherName");
    row.cnic = textOf(object, "cnic");
    row.postalAddress = textOf(object, "postalAddress");
    row.className = textOf(object, "className");
    row.sectionName = textOf(object, "sectionName");
    row.campusName = textOf(object, "campusName");
    row.officeTelephone = textOf(object, "officeTelephone");
    row.residenceTelephone = textOf(object, "residenceTelephone");
    row.mobiles = listOf(object, "mobiles", MobileEntry::fromJson);
    return row;
}

ContactResult ContactResult::fromJson(const Json& object)
{
    return {textOf(object, "found"), listOf(object, "items", ContactRow::fromJson)};
}

}  // namespace zorvane
