#pragma once
// What the fee and notice screen tests share: a shell over the fake server with a signed-in
// user of two campuses, a window to show a screen in, the snacks it showed, and typing into
// the kit's text fields.

#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "core/models/admin_models.h"
#include "core/session/shell_context.h"
#include "fake_server/fake_server.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/snack.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLineEdit>
#include <QtTest>

#include <chrono>
#include <memory>
#include <optional>

namespace zorvane::testing {

class FeeShell : public QObject, public ShellContext {
public:
    explicit FeeShell(const QString& baseUrl) : api_(ApiClient::create(baseUrl, QStringLiteral("t")))
    {
        AdminMe me;
        me.fullName = QStringLiteral("Sara Ahmed");
        me.campuses = {AdminCampus{1, QStringLiteral("Main")}, AdminCampus{2, QStringLiteral("City")}};
        me_ = me;
    }
    AdminApi& api() override { return api_; }
    const std::optional<AdminMe>& me() const override { return me_; }

private:
    AdminApi api_;
    std::optional<AdminMe> me_;
};

// A window inside the shell, holding one screen; records every snack as "message" or
// "error: message".
struct ScreenWindow {
    std::unique_ptr<QWidget> window;
    QStringList snacks;

    template <typename Screen>
    Screen* show(FeeShell* shell, Screen* screen, int width = 1280)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, 900);
        ShellContext::provide(window.get(), shell);
        QObject::connect(SnackHost::of(window.get()), &SnackHost::shown, window.get(),
                         [this](const QString& message, bool error) { snacks << (error ? "error: " : "") + message; });
        auto* column = new QVBoxLayout(window.get());
        column->addWidget(screen);
        window->show();
        return screen;
    }
};

inline void quickSnacks()
{
    using namespace std::chrono_literals;
    SnackHost::setDefaultTimings(SnackTimings{20ms, 20ms, 0ms});
}

// Replaces the text of a one-line field as a user would, without pressing Enter.
inline void retype(AppTextField* field, const QString& text)
{
    QLineEdit* line = field->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(line, text);
}

// Toggles a check box from the keyboard.
inline void toggle(QAbstractButton* box)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

inline void enter(AppTextField* field) { QTest::keyClick(field->lineEdit(), Qt::Key_Return); }

}  // namespace zorvane::testing
