#pragma once
// The way into the reports: the catalogue page at "/reports" with one entry per report group
// and the designer entry, the page of one group at "/reports/group/<id>", the designer page at
// "/reports/designer" that opens the school's web report designer in the browser, and the
// route of a report's page.

#include "core/endpoints/admin_api.h"
#include "core/endpoints/reports_api.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/page_start.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

class QPushButton;
class QVBoxLayout;

namespace zorvane {

class EntryCardList;
class TileList;

// "/reports/view?key=" and the key as a query value: blanks as "+", everything but ASCII
// letters, digits and "-_.~" as %XX of its UTF-8 bytes ("/" and "*" included).
QString reportRoute(const QString& key);

// The campus of report requests: the shell's selected campus; with all campuses, the user's
// first campus id; with none, 0.
qint64 reportCampusId(const QWidget* context);

// A page that loads the catalogue when first shown and draws what it keeps of it.
class ReportCatalogPage : public QWidget {
    Q_OBJECT
public:
    explicit ReportCatalogPage(QWidget* parent = nullptr);

    AsyncView* view() const { return view_; }
    // The catalogue's entries that lead on, in order (group entries, the designer entry); none
    // on a group's page.
    EntryCardList* entries() const;
    // A group's report tiles; none on the catalogue.
    TileList* tiles() const;

protected:
    // Called when the page is first shown: it loads through showCatalog.
    virtual void start() = 0;
    // Loads the catalogue: `pick` takes from it, beside the window, what the page shows, which
    // `build` draws (on the page while it stands).
    template <typename T>
    void showCatalog(std::function<T(QList<ReportGroupInfo>)> pick, std::function<QWidget*(const T&)> build)
    {
        const AdminApi api = *api_;
        const QPointer<ReportCatalogPage> self(this);
        present(new AsyncView(
            [api, pick = std::move(pick)]() -> QCoro::Task<T> {
                AdminApi copy = api;
                ReportsApi reports(copy);
                co_return co_await reports.reportCatalog<T>(pick);
            },
            [self, build = std::move(build)](const T& value) -> QWidget* { return self ? build(value) : nullptr; }));
    }
    void go(const QString& location);

    // The shell's API, taken when the page starts.
    PageApi api_;

private:
    void present(AsyncView* view);

    QVBoxLayout* layout_;
    AsyncView* view_ = nullptr;
    PageStart pageStart_{this, api_, [this] { start(); }, true};
};

class ReportsScreen : public ReportCatalogPage {
    Q_OBJECT
public:
    explicit ReportsScreen(QWidget* parent = nullptr);

protected:
    void start() override;
};

class ReportGroupScreen : public ReportCatalogPage {
    Q_OBJECT
public:
    explicit ReportGroupScreen(QString groupId, QWidget* parent = nullptr);

    const QString& groupId() const { return groupId_; }

protected:
    void start() override;

private:
    QString groupId_;
};

class ReportDesignerScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCouldNotOpen = QStringLiteral("Could not open the browser.");

    explicit ReportDesignerScreen(QWidget* parent = nullptr);

    QPushButton* openButton() const { return open_; }

private:
    QCoro::Task<void> open();

    QPushButton* open_;
    PageApi api_;
    PageStart pageStart_{this, api_, [] {}, true};
};

}  // namespace zorvane
