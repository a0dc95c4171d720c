#include "shared/admin_ui/numbers.h"

#include "core/http/errors.h"
#include "core/models/json_values.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

std::optional<double> typedNumber(const QString& text)
{
    return finiteFromText(text.trimmed().toStdString());
}

std::optional<double> amountOf(const QString& text)
{
    const std::optional<Money> amount = Money::typed(text);
    return amount ? std::optional<double>(amount->amount()) : std::nullopt;
}

bool unreadableAmount(const QString& text) { return Money::refused(text); }

double numOf(const QString& s) { return amountOf(s).value_or(0.0); }

std::int64_t centsOf(double amount) { return Money::fromAmount(amount).value_or(Money()).cents(); }

double heldAmount(const Json& value) { return Money::held(value).amount(); }

double fromCents(std::int64_t cents) { return static_cast<double>(cents) / 100; }

double sentAmount(const QString& text) { return fromCents(centsOf(numOf(text))); }

void CentsTotal::add(std::int64_t cents)
{
    constexpr auto most = Money::kMostCents;
    if (beyond_ || cents > most || cents < -most) {
        beyond_ = true;
        return;
    }
    // Both sides are within ±2^53, so the sum itself cannot wrap.
    sum_ += cents;
    beyond_ = sum_ > most || sum_ < -most;
}

std::optional<std::int64_t> CentsTotal::cents() const
{
    return beyond_ ? std::nullopt : std::optional<std::int64_t>(sum_);
}

std::optional<double> CentsTotal::amount() const
{
    return beyond_ ? std::nullopt : std::optional<double>(fromCents(sum_));
}

}  // namespace zorvane
