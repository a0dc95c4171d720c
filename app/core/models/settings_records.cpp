#include "core/models/settings_records.h"

namespace zorvane {

const std::vector<RecordField<CampusBranchRecord>>& CampusBranchRecord::fields()
{
    using R = CampusBranchRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"campusName", &R::campusName},
        {"address", &R::address},
        {"mailingName", &R::mailingName},
        {"phone", &R::phone},
        {"mobile", &R::mobile},
        {"web", &R::web},
        {"email", &R::email},
        {"username", &R::username},
        {"password", &R::password},
    };
    return table;
}

}  // namespace zorvane
