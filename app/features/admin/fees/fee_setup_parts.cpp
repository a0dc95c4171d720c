/*
 * Free functions from which the fee screens build their forms: refusing typed numbers, putting
 * error messages on fields, and making buttons, rows and progress bars in one style. A refusal is
 * a list of key and message pairs; numberRefusal makes one, throwIfRefused turns it into an
 * exception, and showErrorOf puts the message of one key on its field.
 */
#include "features/admin/fees/fee_setup_parts.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/save.h"
#include "theme/icons.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <memory>
#include <utility>

namespace zorvane {

namespace {

constexpr int kFeeActionIconSize = 18;
constexpr int kFeeActionGap = 8;

}  // namespace

FieldErrors numberRefusal(const QString& key, const QString& text, bool reads)
{
    // Empty text passes here, so a required field needs its own check.
    if (text.trimmed().isEmpty() || reads)
        return {};
    return {{key, Validators::kNotANumber}};
}

void throwIfRefused(const FieldErrors& refused)
{
    if (!refused.isEmpty())
        throw ApiException(Validators::kNotANumber, refused);
}

// A missing flag, the text "true" or the number 1 all count as not set.
bool flagOf(const Json& row, const char* key) { return member(row, key) == Json(true); }

void showErrorOf(FormFieldFrame* field, const FieldErrors& errors, const QString& key)
{
    const QString message = fieldErrorFor(errors, key);
    // Passing nullopt removes a message left from an earlier attempt.
    field->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
}

QCheckBox* checkTile(const QString& label, QWidget* parent)
{
    auto* box = new QCheckBox(label, parent);
    box->setObjectName(label);
    return box;
}

QPushButton* actionButton(const QString& label, const QString& icon, ButtonKind kind, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    setButtonKind(button, kind);
    if (!icon.isEmpty()) {
        button->setIcon(materialIcon(icon, buttonIconRole(kind), kFeeActionIconSize));
        button->setIconSize(QSize(kFeeActionIconSize, kFeeActionIconSize));
    }
    // Without this, a push button inside a QDialog becomes an auto-default button, and Enter in a
    // text field could press it.
    button->setAutoDefault(false);
    return button;
}

QWidget* loadingBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // An equal minimum and maximum of 0 puts QProgressBar in its busy state.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(Metrics::progressThickness);
    bar->setAccessibleName(QStringLiteral("Loading"));
    return bar;
}

QWidget* actionRow(std::initializer_list<QWidget*> buttons)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kFeeActionGap);
    // The stretch comes before the buttons and takes the spare width, which pushes them to the
    // end.
    layout->addStretch(1);
    for (QWidget* button : buttons)
        layout->addWidget(button);
    return row;
}

int dialogContentWidth(const QWidget* over, int preferred)
{
    // The dialog's own margins and the inset from the window's edges, on both sides.
    const int room = int(windowWidthFor(over)) - 4 * AdminTheme::instance().phoneDependent().dialogInset;
    // With an inset of 16, a window 360 wide leaves 360 - 64 = 296, so a preferred 400 becomes 296
    // and a preferred 250 stays. The outer max keeps a tiny window from giving a negative width.
    return std::max(0, std::min(preferred, room));
}


}  // namespace zorvane
