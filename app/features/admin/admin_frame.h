#pragma once
// The frame around every page of the signed-in shell: the app bar with the page title, the
// back or menu button, the campus selector and the user menu; the navigation menu as a side
// panel (window from 900 wide), a drawer (from 640) or a bottom bar with a menu sheet
// (below 640); and the page itself, at most 1280 wide, or the refusal when the user may not
// open it.

#include "features/admin/admin_menu.h"
#include "features/admin/admin_menu_views.h"
#include "features/admin/route_table.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

namespace zorvane {

class AdminContext;
class Router;
class ThemeModeController;
class PageTitleScope;
class NavMenu;
struct AdminMe;

struct AdminFrameArgs {
    QString path;                  // the current location's path, without the query
    QList<AdminPage> pages;        // the route table
    QWidget* child = nullptr;      // the routed page; the frame takes it
    std::function<void(const QString&)> onNavigate;  // the router's "go"
    std::function<void()> onSignOut;                 // Session::signOut without a message
    QString userName;              // the session's full name
    QString schoolName;            // the session's school name ("School Admin" when empty)
    ThemeModeController* themeMode = nullptr;  // flipped by the user menu's theme entry
    // Which menu groups the user opened or closed. A shell that may make its frame again
    // passes the one it keeps; without one the frame keeps its own for its lifetime.
    std::shared_ptr<MenuExpansion> expansion = nullptr;
};

class AdminFrame : public QWidget {
    Q_OBJECT
public:
    enum class Layout { Wide, Medium, Phone };

    static constexpr int kSidePanelWidth = 264;
    static constexpr int kDrawerWidth = 304;
    static constexpr int kPageMaxWidth = 1280;

    // `router` may be null; with one, a back button pops it while it can pop.
    AdminFrame(AdminContext* context, Router* router, AdminFrameArgs args, QWidget* parent = nullptr);
    ~AdminFrame() override;

    // A new location: the title, the menu highlight and the bar selection follow it.
    void setPath(const QString& path);
    const QString& path() const { return args_.path; }

    Layout layoutMode() const { return layout_; }
    // What the last update worked out.
    const QString& title() const { return title_; }
    const QString& trail() const { return trail_; }  // "" when none
    const QList<MenuEntry>& menu() const { return menu_; }
    bool serverMenuInUse() const { return serverMenu_; }
    bool allowed() const { return allowed_; }

    // The parts, for the shell and for tests.
    QWidget* sidePanel() const { return sidePanel_; }
    QWidget* appBar() const { return appBar_; }
    QToolButton* leadingButton() const { return leading_; }  // back or menu; hidden when none
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* trailLabel() const { return trailLabel_; }
    QWidget* pageBox() const { return pageBox_; }
    QWidget* refusal() const { return refusal_; }
    QWidget* bottomBar() const { return bottomBar_; }
    // The bar's items in order, the "Menu" item last.
    QList<QToolButton*> barItems() const;
    QComboBox* campusSelect() const { return campus_; }
    QToolButton* userButton() const { return user_; }
    QMenu* userMenu() const { return userMenu_; }
    NavMenu* navMenu() const { return nav_; }
    MenuExpansion& expansion() { return *expansion_; }

    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const;
    QWidget* drawer() const { return drawer_; }
    void openMenuSheet();
    void closeMenuSheet();
    // The open sheet, or nullptr.
    MenuSheet* menuSheet() const;

protected:
    // Swiping right from the left edge opens the drawer.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Overlay;

    // The menu panel (the school's head and the menu), the side panel that shows it on wide
    // windows, and the main column: the app bar, the page and the bottom bar.
    void buildMenuPanel();
    QWidget* schoolHead();
    void buildSidePanel();
    QWidget* buildMain();
    void buildAppBar();
    // The campus at `index` of the selector was chosen.
    void chooseCampus(int index);
    void buildBottomBar();
    void refresh();
    void applyLayout(Layout layout);
    void updateLeading();
    void updateTitle();
    void updateCampuses(const AdminMe& me);
    // The selector shows the campus selected for the requests.
    void showSelectedCampus();
    void updateBottomBar();
    void fillUserMenu();
    void pickFromDrawer(const QString& path);
    void pickFromSheet(const QString& path);
    void navigate(const QString& path);

    QPointer<AdminContext> context_;
    QPointer<Router> router_;
    AdminFrameArgs args_;
    QPointer<ThemeModeController> themeMode_;
    std::shared_ptr<MenuExpansion> expansion_;

    Layout layout_ = Layout::Wide;
    bool layoutApplied_ = false;
    QList<MenuEntry> menu_;
    bool serverMenu_ = false;
    QString title_;
    QString trail_;
    bool allowed_ = true;
    QString displayName_;
    QString role_;
    QList<qint64> campusIds_;

    QWidget* sidePanel_ = nullptr;
    QWidget* sideDivider_ = nullptr;
    QWidget* drawerBody_ = nullptr;
    NavMenu* nav_ = nullptr;
    QWidget* appBar_ = nullptr;
    QToolButton* leading_ = nullptr;
    QWidget* titleBlock_ = nullptr;
    QLabel* trailLabel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QComboBox* campus_ = nullptr;
    QToolButton* user_ = nullptr;
    QMenu* userMenu_ = nullptr;
    QWidget* pageBox_ = nullptr;
    QPointer<QWidget> child_;
    QWidget* refusal_ = nullptr;
    QPointer<PageTitleScope> titleScope_;
    QWidget* bottomBar_ = nullptr;
    QList<QToolButton*> fixedItems_;
    QToolButton* menuItem_ = nullptr;
    Overlay* drawerOverlay_ = nullptr;
    QWidget* drawer_ = nullptr;
    QPointer<Overlay> sheetOverlay_;
    QPointer<MenuSheet> sheet_;
    std::optional<QPointF> edgeDragStart_;
};

}  // namespace zorvane
