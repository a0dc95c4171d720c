#include "core/models/payroll_records.h"

namespace zorvane {

const std::vector<RecordField<DesignationRecord>>& DesignationRecord::fields()
{
    using R = DesignationRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"name", &R::name},
        {"leaveDays", &R::leaveDays},
        {"advanceAmount", &R::advanceAmount},
        {"narration", &R::narration},
        {"employees", &R::employees},
    };
    return table;
}

const std::vector<RecordField<PayHeadRecord>>& PayHeadRecord::fields()
{
    using R = PayHeadRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"name", &R::name},
        {"type", &R::type},
        {"narration", &R::narration},
    };
    return table;
}

}  // namespace zorvane
