#pragma once
// How a page starts: on its first show inside a shell it takes the shell's API into the page's
// PageApi, then runs the page's start, once. Defined with the other shell lookups (scaffolding.cpp).

#include "core/endpoints/admin_api.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zorvane {

// The shell's API as a page, its loaders and its saves share it: empty until the page is first
// shown inside a shell. Copies share one holder, so a loader made before the first show reads
// the API taken at it.
class PageApi {
public:
    PageApi() : api_(std::make_shared<std::optional<AdminApi>>()) {}

    // Whether the API has been taken.
    explicit operator bool() const { return api_->has_value(); }
    AdminApi& operator*() const { return **api_; }
    AdminApi* operator->() const { return &**api_; }
    // Takes `api` for every copy of this holder.
    void take(const AdminApi& api) const { *api_ = api; }

private:
    std::shared_ptr<std::optional<AdminApi>> api_;
};

// The API in `api`; a ClientError outside a shell.
AdminApi apiIn(const PageApi& api);

// A page's start, owned by the page: on the first show it takes the shell's API into `api` (when
// the page is inside a shell) and runs `start`. With `inShellOnly`, a show outside a shell
// starts nothing and the next show tries again.
class PageStart : public QObject {
public:
    PageStart(QWidget* page, PageApi api, std::function<void()> start, bool inShellOnly = false);
    PageStart(QWidget* page, std::function<void()> start, bool inShellOnly = false);

    // Whether the start has run.
    bool started() const { return started_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* page_;
    PageApi api_;
    std::function<void()> start_;
    bool inShellOnly_;
    bool started_ = false;
};

}  // namespace zorvane
