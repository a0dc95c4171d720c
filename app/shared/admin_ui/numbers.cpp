#include "shared/admin_ui/numbers.h"

#include "core/models/json_values.h"

#include <cmath>

namespace zorvane {

namespace {

// Fixed-point text with `decimals` places. Values from 1e21 up, and the special values, keep
// their ordinary text form ("1e+21", "NaN", "Infinity"), as fixed-point conversion does.
QString fixedText(double x, int decimals)
{
    if (!std::isfinite(x) || std::fabs(x) >= 1e21)
        return QString::fromStdString(realText(x));
    if (x == 0)
        x = 0;  // no "-0"
    return QString::number(x, 'f', decimals);
}

}  // namespace

QString amountText(double x)
{
    const int decimals = x == std::round(x) ? 0 : 2;  // NaN is not whole
    const QString fixed = fixedText(x, decimals);
    const qsizetype point = fixed.indexOf(u'.');
    const QString whole = point < 0 ? fixed : fixed.left(point);

    QString out;
    out.reserve(fixed.size() + whole.size() / 3);
    for (qsizetype p = 0; p < whole.size(); ++p) {
        if (p > 0 && (whole.size() - p) % 3 == 0 && whole[p - 1] != u'-')
            out += u',';
        out += whole[p];
    }
    if (point >= 0)
        out += fixed.mid(point);
    return out;
}

double numOf(const QString& s)
{
    QString text = s.trimmed();
    text.remove(u',');
    return realFromText(text.toStdString()).value_or(0.0);
}

}  // namespace zorvane
