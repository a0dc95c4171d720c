/*
 * Builds the shell around the admin pages: the app bar, the menu, the page area and, on phones, a
 * bottom bar. State flows one way: refresh() reads the profile from the context and the location
 * from args_.path, works out access, menu and titles, and hands them to the widgets. applyLayout()
 * then decides by window width where the single menu panel lives and which bars show. Taps leave
 * through navigate() and the caller's callback; the frame does not change its own path, but waits
 * for setPath() to bring the new one.
 */
#include "features/admin/admin_frame.h"

#include "features/admin/admin_menu.h"

#include "core/models/admin_models.h"
#include "core/session/theme_mode.h"
#include "core/support/async.h"
#include "features/admin/admin_context.h"
#include "features/admin/router.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "theme/icons.h"
#include "theme/keyboard.h"
#include "shared/admin_ui/outside_text.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

namespace zorvane {

namespace {

constexpr int kAppBarHeight = 64;
constexpr int kAppBarInset = 8;
constexpr int kAppBarGap = 8;
constexpr int kTitleInset = 8;        // before the title when no leading button shows
constexpr int kLeadingIconSize = 24;
constexpr int kAvatarSize = 36;
constexpr int kAvatarTextSize = 15;
constexpr double kAvatarFocusRing = 2.0;
constexpr int kMenuPopupOffset = 48;  // the user menu opens this far below the button's top
constexpr int kMenuIconSize = 20;
constexpr int kCampusWidth = 180;
constexpr int kPhoneCampusWidth = 112;
constexpr int kCampusIconSize = 18;
constexpr int kCampusIconGap = 4;  // as the style places the label after the icon
constexpr int kHeadInset = 16;
constexpr int kBadgeSize = 40;
constexpr int kBadgeRadius = 10;
constexpr int kBadgeIconSize = 24;
constexpr int kBadgeGap = 12;
constexpr int kBarIconSize = 24;
constexpr int kIndicatorWidth = 64;
constexpr int kIndicatorHeight = 32;
constexpr int kIndicatorTop = 8;
constexpr int kBarLabelGap = 4;
constexpr int kHandleWidth = 32;
constexpr int kHandleHeight = 4;
constexpr int kHandleArea = 22;
constexpr double kScrimOpacity = 0.32;
constexpr int kEdgeDragWidth = 20;     // a drag that starts this close to the left edge...
constexpr int kEdgeDragDistance = 32;  // ...and goes this far right opens the drawer
// The three heights are shares of the frame's height: the sheet opens at the first, and a drag
// keeps it between the other two. In a frame 800 pixels high it opens 736 high and can go from 400
// to 784.
constexpr double kSheetOpen = 0.92;
constexpr double kSheetMin = 0.50;
constexpr double kSheetMax = 0.98;
constexpr int kBoldWeight = 700;
constexpr int kBarSelectedWeight = 600;

const QString kFallbackTitle = QStringLiteral("School admin");
const QString kAccount = QStringLiteral("Account");


// The round avatar of the user menu: the first letter of the name, or "?". Named "Account"
// for screen readers (the letter alone says nothing); Tab reaches it, and Space, Enter or
// Down opens the menu as a click does.
class AvatarButton : public QToolButton {
public:
    explicit AvatarButton(QWidget* parent) : QToolButton(parent)
    {
        setFixedSize(kAvatarSize, kAvatarSize);
        setCursor(Qt::PointingHandCursor);
        setAutoRaise(true);
        setFocusPolicy(Qt::StrongFocus);
        // The colours are looked up at each paint and not stored, so a plain repaint is enough
        // after a change of theme. The badge and the bar items below work the same way.
        connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
    }

    // Whether the latest opening came from the keyboard (the menu then starts on its first
    // entry).
    bool openedByKeyboard() const { return byKeyboard_; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
        case Qt::Key_Space:
            // A key held down repeats its press; only the first one opens the menu, the repeats
            // are swallowed.
            if (event->isAutoRepeat())
                return;
            // click() emits clicked before it returns, and the handler in buildAppBar() asks
            // openedByKeyboard() within that call. The flag is therefore true just for the length
            // of the click, and a later mouse click finds it false.
            byKeyboard_ = true;
            click();
            byKeyboard_ = false;
            return;
        default:
            QToolButton::keyPressEvent(event);
        }
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        // Space opens on the press above; the button's own release would click again.
        if (event->key() == Qt::Key_Space)
            return;
        QToolButton::keyReleaseEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        // The focus ring is drawn by paintEvent(), so gaining or losing the focus has to ask for a
        // repaint.
        QToolButton::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QToolButton::focusOutEvent(event);
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& colors = AdminTheme::instance().colors();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primaryContainer);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        QFont font = this->font();
        font.setPixelSize(kAvatarTextSize);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(colors.onPrimaryContainer);
        // The text is written for a button ("&&" for "&"); shown as the button would show it.
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
        if (hasFocus()) {
            painter.setPen(QPen(colors.primary, kAvatarFocusRing));
            painter.setBrush(Qt::NoBrush);
            // A pen of 2 pixels lies half on each side of its line. Drawn one pixel in, the ring
            // stays inside the widget and its outer edge is not cut off.
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    bool byKeyboard_ = false;
};

// The small square of the menu head holding the school icon.
class SchoolBadge : public QWidget {
public:
    explicit SchoolBadge(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kBadgeSize, kBadgeSize);
        connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& colors = AdminTheme::instance().colors();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kBadgeRadius, kBadgeRadius);
        painter.fillPath(path, colors.primary);
        // Centres the icon: (40 - 24) / 2 leaves 8 pixels on each side.
        const int at = (kBadgeSize - kBadgeIconSize) / 2;
        painter.drawPixmap(at, at,
                           materialPixmap(QStringLiteral("school_rounded"), colors.onPrimary, kBadgeIconSize, devicePixelRatioF()));
    }
};

// An item of the bottom bar: the icon over its label, with the selection pill behind the
// icon when selected.
class BarItem : public QToolButton {
public:
    BarItem(QString icon, QString selectedIcon, QString label, QWidget* parent)
        : QToolButton(parent), icon_(std::move(icon)), selectedIcon_(std::move(selectedIcon))
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setAutoRaise(true);
        connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
    }

    void setSelected(bool selected)
    {
        selected_ = selected;
        setProperty("selected", selected);
        update();
    }
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& colors = AdminTheme::instance().colors();
        // The pill is the anchor for the rest of the item. In an item 90 wide it runs from x 13 to
        // 77 and from y 8 to 40; the icon is centred on it, from y 12 to 36, and the label starts
        // 4 below it, at y 44.
        const QRectF pill((width() - kIndicatorWidth) / 2.0, kIndicatorTop, kIndicatorWidth, kIndicatorHeight);
        if (selected_) {
            QPainterPath path;
            path.addRoundedRect(pill, kIndicatorHeight / 2.0, kIndicatorHeight / 2.0);
            painter.fillPath(path, colors.secondaryContainer);
        }
        const QColor iconColor = selected_ ? colors.onSecondaryContainer : colors.onSurfaceVariant;
        const QString glyph = selected_ ? selectedIcon_ : icon_;
        painter.drawPixmap(QPointF(pill.center().x() - kBarIconSize / 2.0, pill.center().y() - kBarIconSize / 2.0),
                           materialPixmap(glyph, iconColor, kBarIconSize, devicePixelRatioF()));
        QFont font = AdminTheme::instance().text().labelMedium.font();
        if (selected_)
            font.setWeight(QFont::Weight(kBarSelectedWeight));
        painter.setFont(font);
        painter.setPen(selected_ ? colors.onSurface : colors.onSurfaceVariant);
        const QRect labelBox(0, int(pill.bottom()) + kBarLabelGap, width(), height() - int(pill.bottom()) - kBarLabelGap);
        painter.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetrics(font).elidedText(text(), Qt::ElideRight, width()));
    }

private:
    QString icon_;
    QString selectedIcon_;
    bool selected_ = false;
};

// The campus drop-down: the chosen campus on one line, cut with an ellipsis when too long.
class CampusBox : public QComboBox {
public:
    explicit CampusBox(QWidget* parent) : QComboBox(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // Narrow, the name needs the icon's room more than the icon.
        if (width() < kCampusWidth)
            option.currentIcon = QIcon();
        // The label style draws the icon inside the same field as the text, so its room comes off
        // before the name is cut: 18 for the icon and 4 for the gap make 22 pixels. Without an
        // icon the name gets the whole field. The qMax keeps a very narrow field from giving a
        // negative width.
        const int iconRoom = option.currentIcon.isNull() ? 0 : option.iconSize.width() + kCampusIconGap;
        const QString whole = option.currentText;
        option.currentText = fontMetrics().elidedText(whole, Qt::ElideRight, qMax(0, field.width() - iconRoom));
        // A cut name is read whole from the tooltip (and from the open list).
        setPlainToolTip(this, option.currentText == whole ? QString() : whole);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// The page (or the refusal) at the top, centred, at most 1280 wide.
class CentredBox : public QWidget {
public:
    // Takes the inner widget over as its child and places it by hand in resizeEvent(); there is no
    // layout here.
    CentredBox(QWidget* inner, QWidget* parent) : QWidget(parent), inner_(inner) { inner_->setParent(this); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // With the limit at 1280, a box 1500 wide puts the page at x 110, while a box 1000 wide
        // gives it the whole width from x 0. The height is passed on unchanged.
        const int w = qMin(width(), AdminFrame::kPageMaxWidth);
        inner_->setGeometry((width() - w) / 2, 0, w, height());
    }

private:
    QWidget* inner_;
};

// One fixed entry of the bottom bar. The "Menu" entry at its end is not among these;
// buildBottomBar() adds it separately.
struct BarSpec {
    QString label;
    QString path;  // also the prefix that makes it the current item
    // The name of the filled icon. The outlined one is made from it by adding "_outlined", so
    // "payments" needs "payments_outlined" to exist as well.
    QString icon;
    // Becomes the object name of the item's button.
    QString key;
};

// The order matters twice: it is the order on screen, and updateBottomBar() pairs the entry at an
// index with the button at the same index in fixedItems_.
const QList<BarSpec>& barSpecs()
{
    static const QList<BarSpec> specs{
        {QStringLiteral("Home"), QStringLiteral("/"), QStringLiteral("space_dashboard"), QStringLiteral("nav-home")},
        {QStringLiteral("Students"), QStringLiteral("/students"), QStringLiteral("school"), QStringLiteral("nav-students")},
        {QStringLiteral("Attendance"), QStringLiteral("/attendance"), QStringLiteral("fact_check"),
         QStringLiteral("nav-attendance")},
        {QStringLiteral("Fees"), QStringLiteral("/fees"), QStringLiteral("payments"), QStringLiteral("nav-fees")},
    };
    return specs;
}

// The frame's layouts follow the kit's own thresholds (900 and 640), not the screen classes.
AdminFrame::Layout layoutForWidth(int width)
{
    // Wide is tested first, then phone; whatever is neither gets the medium layout with the
    // drawer.
    if (isWideWidth(width))
        return AdminFrame::Layout::Wide;
    return isPhoneWidth(width) ? AdminFrame::Layout::Phone : AdminFrame::Layout::Medium;
}

}  // namespace

// A layer over the whole frame: a scrim, and a panel docked at the left (the drawer) or
// rising from the bottom (the menu sheet). A press on the scrim closes it; the sheet can be
// dragged between half and nearly all of the height, and closes when dragged down to half.
class AdminFrame::Overlay : public QWidget {
public:
    enum class Kind { Drawer, Sheet };

    // The overlay does not know what closing means to the frame: it calls onDismiss and leaves
    // hiding or deleting to it. The frame passes closeDrawer() for the drawer and closeMenuSheet()
    // for the sheet.
    Overlay(Kind kind, std::function<void()> onDismiss, QWidget* frame)
        : QWidget(frame), kind_(kind), onDismiss_(std::move(onDismiss))
    {
        // The page has to stay visible through the half-transparent scrim, so Qt must not fill the
        // background first.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::ClickFocus);
        panel_ = new QWidget(this);
        panel_->setObjectName(kind == Kind::Drawer ? QStringLiteral("frame-drawer") : QStringLiteral("frame-sheet"));
        // The panel's surface is painted by the overlay, in paintEvent(), so that the sheet can
        // have rounded corners; a fill by the panel would cover them.
        panel_->setAutoFillBackground(false);
        column_ = new QVBoxLayout(panel_);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
        if (kind_ == Kind::Sheet) {
            handle_ = new QWidget(panel_);
            handle_->setObjectName(QStringLiteral("sheet-handle"));
            handle_->setFixedHeight(kHandleArea);
            handle_->setCursor(Qt::SizeVerCursor);
            // The handle is a plain widget, so its mouse events are picked up in eventFilter()
            // below.
            handle_->installEventFilter(this);
            column_->addWidget(handle_);
        }
        // The overlay is in no layout of the frame and would keep its old size; watching the frame
        // lets it follow a resize.
        frame->installEventFilter(this);
        connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
        hide();
    }

    QWidget* panel() const { return panel_; }
    QVBoxLayout* column() const { return column_; }
    double fraction() const { return fraction_; }

    void open()
    {
        // A sheet that was dragged starts again at its full opening height.
        fraction_ = kSheetOpen;
        // Resizes are followed only while the overlay is visible, so its geometry may be out of
        // date and is set before it shows.
        place();
        show();
        raise();
    }

    // Covers the whole frame and docks the panel in it. The drawer is full height and never wider
    // than the frame. A sheet at 0.92 in a frame 800 high gets lround(736) = 736 pixels and starts
    // at y 64, so its lower edge stays on the bottom of the frame.
    void place()
    {
        setGeometry(parentWidget()->rect());
        if (kind_ == Kind::Drawer) {
            panel_->setGeometry(0, 0, qMin(kDrawerWidth, width()), height());
        } else {
            const int h = int(std::lround(height() * fraction_));
            panel_->setGeometry(0, height() - h, width(), h);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scrim goes over everything, the panel's area included; the opaque surface is then
        // painted on top of it.
        QColor scrim = palette().color(QPalette::Shadow);
        scrim.setAlphaF(static_cast<float>(kScrimOpacity));
        painter.fillRect(rect(), scrim);
        const ColorScheme& colors = AdminTheme::instance().colors();
        const QRectF box = panel_->geometry();
        QPainterPath path;
        if (kind_ == Kind::Drawer) {
            path.addRect(box);
        } else {
            // Rounded at the top only.
            path.addRoundedRect(box.adjusted(0, 0, 0, Metrics::dialogRadius), Metrics::dialogRadius, Metrics::dialogRadius);
            // The rounded shape was made one corner radius taller than the panel. Cutting it back
            // to the panel's box takes the lower corners off and leaves a straight bottom edge.
            QPainterPath clip;
            clip.addRect(box);
            path = path.intersected(clip);
        }
        painter.fillPath(path, colors.surface);
        if (handle_) {
            // The handle's geometry is in the panel's coordinates, while the painter works in the
            // overlay's, hence the mapping.
            const QPointF centre = panel_->mapTo(this, handle_->geometry().center());
            QPainterPath bar;
            bar.addRoundedRect(QRectF(centre.x() - kHandleWidth / 2.0, centre.y() - kHandleHeight / 2.0, kHandleWidth,
                                      kHandleHeight),
                               kHandleHeight / 2.0, kHandleHeight / 2.0);
            painter.fillPath(bar, colors.outlineVariant);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Compared with the panel's box and not with a child widget, so a press on an empty part
        // of the panel does not close the overlay.
        if (!panel_->geometry().contains(event->position().toPoint())) {
            event->accept();
            onDismiss_();
            return;
        }
        QWidget::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Qt passes a key that a child leaves unhandled up to its parents, so Escape pressed
        // inside the panel can arrive here too.
        if (event->key() == Qt::Key_Escape) {
            onDismiss_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Serves two watched objects: the frame, for its resizes, and the sheet's handle, for the
        // drag. The resize is not consumed, because the frame needs it as well.
        if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
            place();
        const QEvent::Type type = event->type();
        const bool mouseEvent =
            type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
        // The height is a divisor in the drag below, so an overlay without any is left out. In the
        // drawer handle_ is null and this branch is not taken.
        if (watched == handle_ && height() > 0 && mouseEvent) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            switch (event->type()) {
            case QEvent::MouseButtonPress:
                // Global positions are used because the handle moves with the sheet during the
                // drag; positions relative to it would shift under the pointer.
                dragStartY_ = mouse->globalPosition().y();
                dragStartFraction_ = fraction_;
                return true;
            case QEvent::MouseMove:
                if (dragStartY_ >= 0) {
                    // The distance is measured from the press and not from the last move, so
                    // rounding does not add up. In an overlay 800 high, 200 pixels downwards are
                    // 0.25, and a sheet at 0.92 goes to 0.67; an upward drag gives a negative
                    // value and makes it taller.
                    const double moved = (mouse->globalPosition().y() - dragStartY_) / height();
                    fraction_ = qBound(kSheetMin, dragStartFraction_ - moved, kSheetMax);
                    place();
                    update();
                }
                return true;
            case QEvent::MouseButtonRelease:
                dragStartY_ = -1;
                // qBound stops the share exactly at kSheetMin, so this comparison holds once the
                // drag has gone that far. From 0.92 that takes a little over 336 pixels in an
                // overlay 800 high. A sheet released higher up stays where it was left.
                if (fraction_ <= kSheetMin)
                    onDismiss_();
                return true;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    Kind kind_;
    std::function<void()> onDismiss_;
    QWidget* panel_;
    QVBoxLayout* column_;
    QWidget* handle_ = nullptr;
    double fraction_ = kSheetOpen;
    // Negative while no drag is under way; moves are then swallowed without effect.
    double dragStartY_ = -1;
    double dragStartFraction_ = kSheetOpen;
};

// The args parameter is already moved from when the later members are set, so they read args_,
// which must therefore be declared before them. Without an expansion from the caller the frame
// makes its own; the side menu and the menu sheet share it, so both work on the same set of opened
// groups.
AdminFrame::AdminFrame(AdminContext* context, Router* router, AdminFrameArgs args, QWidget* parent)
    : QWidget(parent), context_(context), router_(router), args_(std::move(args)), themeMode_(args_.themeMode),
      expansion_(args_.expansion ? args_.expansion : std::make_shared<MenuExpansion>())
{
    setObjectName(QStringLiteral("admin-frame"));
    setSurface(this, Surface::Page);
    setAttribute(Qt::WA_StyledBackground);

    // The order counts: buildMain() makes the widgets that refresh() fills, and the drawer overlay
    // must exist before applyLayout() can move the menu panel into it or close it.
    buildMenuPanel();
    buildSidePanel();
    QWidget* main = buildMain();

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(sidePanel_);
    root->addWidget(sideDivider_);
    root->addWidget(main, 1);

    drawerOverlay_ = new Overlay(Overlay::Kind::Drawer, [this] { closeDrawer(); }, this);
    drawer_ = drawerOverlay_->panel();

    if (context_)
        connect(context_, &AdminContext::changed, this, &AdminFrame::refresh);
    if (router_)
        connect(router_, &Router::changed, this, &AdminFrame::updateLeading);

    // Mouse events go to the widget under the pointer, so the frame alone would miss a drag that
    // starts on a page. The filter sits on the application for that, and goes in after the drawer
    // overlay is made, because eventFilter() asks whether the drawer is open.
    qApp->installEventFilter(this);

    // Fills the widgets once with what is known so far; until the profile has arrived that is an
    // empty user. applyLayout() afterwards repeats the title and the leading button for the real
    // layout.
    refresh();
    // Relayouts only when the window crosses 640 or 900.
    new kit::WindowWidthWatch(this, [this](int width) {
        const Layout next = layoutForWidth(width);
        if (!layoutApplied_ || next != layout_)
            applyLayout(next);
    });
    // Makes sure that one layout has been applied when the constructor ends. Until then the menu
    // panel sits in neither the side panel nor the drawer, and layout_ says nothing about the
    // window.
    if (!layoutApplied_)
        applyLayout(layoutForWidth(int(windowWidthFor(this))));
}

void AdminFrame::buildMenuPanel()
{
    // The menu panel: the head and the menu below it; shown in the side panel or the drawer.
    drawerBody_ = new QWidget(this);
    drawerBody_->setObjectName(QStringLiteral("menu-panel"));
    auto* column = new QVBoxLayout(drawerBody_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(schoolHead());
    // Starts with an empty menu; refresh() hands over the real one through setMenu().
    nav_ = new NavMenu({{}, args_.path, {}, false, false, expansion_.get()}, drawerBody_);
    // The layout is read at the time of the tap, because the same menu serves the side panel and
    // the drawer. From the drawer the tap must also close it.
    nav_->setOnTap([this](const QString& path) {
        if (layout_ == Layout::Medium)
            pickFromDrawer(path);
        else
            navigate(path);
    });
    column->addWidget(nav_, 1);
    keys::markRegion(nav_);  // F6 goes between the menu and the page
}

QWidget* AdminFrame::schoolHead()
{
    auto* head = new QWidget(drawerBody_);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(kHeadInset, kHeadInset, kHeadInset, kHeadInset);
    row->setSpacing(kBadgeGap);
    row->addWidget(new SchoolBadge(head));
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    auto* school = new OneLineLabel(head);
    school->setObjectName(QStringLiteral("school-name"));
    school->setText(args_.schoolName.isEmpty() ? QStringLiteral("School Admin") : args_.schoolName);
    kit::setText(school, TextRole::TitleSmall, ColorRole::OnSurface, kBoldWeight);
    auto* console = new QLabel(QStringLiteral("Admin console"), head);
    console->setTextFormat(Qt::PlainText);
    kit::setText(console, TextRole::BodySmall, ColorRole::Muted);
    names->addWidget(school);
    names->addWidget(console);
    row->addLayout(names, 1);
    return head;
}

// Makes an empty column and the thin line beside it. applyLayout() puts the menu panel in when the
// window is wide and hides both otherwise.
void AdminFrame::buildSidePanel()
{
    sidePanel_ = new QWidget(this);
    sidePanel_->setObjectName(QStringLiteral("side-panel"));
    sidePanel_->setFixedWidth(kSidePanelWidth);
    setSurface(sidePanel_, Surface::Page);
    auto* sideColumn = new QVBoxLayout(sidePanel_);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(0);
    sideDivider_ = new QWidget(this);
    sideDivider_->setFixedWidth(1);
    setSurface(sideDivider_, Surface::Divider);
    sideDivider_->setAttribute(Qt::WA_StyledBackground);
}

QWidget* AdminFrame::buildMain()
{
    auto* main = new QWidget(this);
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    buildAppBar();
    mainColumn->addWidget(appBar_);

    pageBox_ = new QWidget;
    keys::markRegion(pageBox_);
    pageBox_->setObjectName(QStringLiteral("page-box"));
    auto* pageColumn = new QVBoxLayout(pageBox_);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    // The frame takes the page over: the page box becomes its parent when it is added, and the
    // pointer in args_ is cleared so that child_ is the one place that holds it. No page at all is
    // allowed.
    child_ = args_.child;
    args_.child = nullptr;
    if (child_)
        pageColumn->addWidget(child_);
    refusal_ = new EmptyState(QStringLiteral("You do not have access to this page."), QStringLiteral("lock_outline"),
                              {}, pageBox_);
    refusal_->setObjectName(QStringLiteral("page-refusal"));
    // The page and the refusal share one column; refresh() shows one and hides the other,
    // depending on the permissions.
    refusal_->hide();
    pageColumn->addWidget(refusal_);
    titleScope_ = PageTitleScope::provide(pageBox_, QString());
    auto* body = new CentredBox(pageBox_, main);
    // CentredBox has no layout and so reports no useful size of its own; the expanding policy
    // makes it take the room between the bars.
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mainColumn->addWidget(body, 1);
    buildBottomBar();
    mainColumn->addWidget(bottomBar_);
    return main;
}

AdminFrame::~AdminFrame() = default;

void AdminFrame::buildAppBar()
{
    appBar_ = new QWidget;
    appBar_->setObjectName(QStringLiteral("app-bar"));
    appBar_->setFixedHeight(kAppBarHeight);
    setSurface(appBar_, Surface::AppBar);
    appBar_->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(appBar_);
    row->setContentsMargins(kAppBarInset, 0, kAppBarInset, 0);
    row->setSpacing(kAppBarGap);

    leading_ = new QToolButton(appBar_);
    leading_->setObjectName(QStringLiteral("frame-leading"));
    leading_->setAutoRaise(true);
    leading_->setIconSize(QSize(kLeadingIconSize, kLeadingIconSize));
    setButtonKind(leading_, ButtonKind::Icon);
    // The cases stand in the same order as in updateLeading(), which chooses the icon: first back,
    // then the drawer. Change both together, or the button will do something other than it shows.
    // The router is asked again at the click.
    connect(leading_, &QToolButton::clicked, this, [this] {
        if (router_ && router_->canPop())
            router_->back();
        else if (layout_ == Layout::Medium)
            openDrawer();
    });
    row->addWidget(leading_);

    titleBlock_ = new QWidget(appBar_);
    auto* titles = new QVBoxLayout(titleBlock_);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    trailLabel_ = new OneLineLabel(titleBlock_);
    trailLabel_->setObjectName(QStringLiteral("frame-trail"));
    kit::setText(trailLabel_, TextRole::BodySmall, ColorRole::Muted);
    titleLabel_ = new OneLineLabel(titleBlock_);
    titleLabel_->setObjectName(QStringLiteral("frame-title"));
    kit::setText(titleLabel_, TextRole::TitleLarge, ColorRole::OnSurface);
    // The stretches above and below keep the titles in the middle of the bar, whether the trail is
    // shown above the title or hidden.
    titles->addStretch(1);
    titles->addWidget(trailLabel_);
    titles->addWidget(titleLabel_);
    titles->addStretch(1);
    row->addWidget(titleBlock_, 1);

    campus_ = new CampusBox(appBar_);
    campus_->setObjectName(QStringLiteral("campus-select"));
    // Read as "Campus, Main Campus" (theme/accessible_parts.cpp).
    campus_->setAccessibleName(QStringLiteral("Campus"));
    campus_->setIconSize(QSize(kCampusIconSize, kCampusIconSize));
    campus_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    campus_->setMaximumWidth(kCampusWidth);
    // Stays hidden until updateCampuses() finds at least two campuses to choose from.
    campus_->hide();
    // Another campus is a way out of every page open: each shows and sends for one campus, so
    // the pages are opened anew for the new one (after "Discard changes?" when work is typed;
    // "Cancel" keeps the campus before, selected, and the work).
    connect(campus_, &QComboBox::activated, this, &AdminFrame::chooseCampus);
    row->addWidget(campus_);

    auto* avatar = new AvatarButton(appBar_);
    user_ = avatar;
    user_->setObjectName(QStringLiteral("user-menu"));
    setPlainToolTip(user_, kAccount);
    user_->setAccessibleName(kAccount);
    userMenu_ = new QMenu(this);
    userMenu_->setObjectName(QStringLiteral("user-menu-popup"));
    userMenu_->setAccessibleName(kAccount);
    connect(userMenu_, &QMenu::aboutToShow, this, &AdminFrame::fillUserMenu);
    connect(user_, &QToolButton::clicked, this, [this, avatar] {
        // The entries must be in place before the position is worked out, as the width of the menu
        // depends on them.
        fillUserMenu();
        const QPoint below = user_->mapToGlobal(QPoint(user_->width(), kMenuPopupOffset));
        // Lines the menu's right edge up with the button's: with that edge at x 1000 and a menu
        // 220 wide, it opens at x 780. The offset of 48 from the top of a button 36 high leaves a
        // gap of 12.
        userMenu_->popup(QPoint(below.x() - userMenu_->sizeHint().width(), below.y()));
        if (avatar->openedByKeyboard()) {
            // This has to come after popup(): showing the menu emits aboutToShow, which clears it
            // and makes new actions, so one picked earlier would be gone. The header is a
            // QWidgetAction and is passed over, as is the separator, which leaves "Profile".
            for (QAction* action : userMenu_->actions()) {
                if (!action->isSeparator() && !qobject_cast<QWidgetAction*>(action)) {
                    userMenu_->setActiveAction(action);
                    break;
                }
            }
        }
    });
    row->addWidget(user_);
}

// Runs when the user picks an entry; activated is not emitted when the code sets the index, so
// showSelectedCampus() does not lead back here.
void AdminFrame::chooseCampus(int index)
{
    if (!context_)
        return;
    const QVariant value = campus_->itemData(index);
    // "All campuses" was added without item data, so its value is invalid and turns into no
    // campus. Every other entry carries its id.
    const std::optional<qint64> chosen = value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
    // Picking the campus already selected must not reopen the pages or ask about unsaved work.
    if (chosen == context_->campusId())
        return;
    // The callbacks may run after a question to the user, by which time the frame may be gone;
    // each one checks for that first.
    const QPointer<AdminFrame> self(this);
    const auto select = [self, chosen] {
        if (self && self->context_)
            self->context_->selectCampus(chosen);
    };
    // The drop-down already shows the new entry when this slot runs, so keeping the old campus
    // means setting the index back.
    const auto kept = [self] {
        if (self)
            self->showSelectedCampus();
    };
    // A keyboard user who chose it stays on the selector.
    const bool onSelector = campus_->hasFocus();
    // Whether the selector had the focus is noted before the pages are reopened, since that may
    // move the focus elsewhere.
    const auto reopened = [self, onSelector] {
        if (self && onSelector)
            self->campus_->setFocus(Qt::OtherFocusReason);
    };
    // Without a router there are no pages to reopen, and the choice takes effect at once.
    if (!router_) {
        select();
        return;
    }
    router_->reopenAfter(select, kept, reopened);
}

void AdminFrame::buildBottomBar()
{
    bottomBar_ = new QWidget;
    bottomBar_->setObjectName(QStringLiteral("bottom-bar"));
    auto* column = new QVBoxLayout(bottomBar_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* border = new QWidget(bottomBar_);
    border->setFixedHeight(1);
    setSurface(border, Surface::Divider);
    border->setAttribute(Qt::WA_StyledBackground);
    column->addWidget(border);
    auto* items = new QWidget(bottomBar_);
    items->setFixedHeight(Metrics::bottomBarHeight);
    setSurface(items, Surface::Page);
    items->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(items);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const BarSpec& spec : barSpecs()) {
        // Outlined, and filled when selected.
        auto* item = new BarItem(spec.icon + QStringLiteral("_outlined"), spec.icon, spec.label, items);
        item->setObjectName(spec.key);
        // Copied for the handler below, which outlives this loop. The menu itself is looked up at
        // the tap, so a menu that arrived later is taken into account.
        const QString path = spec.path;
        connect(item, &QToolButton::clicked, this, [this, path] {
            // "Fees" leads to fee receiving when the menu offers it.
            if (path == QLatin1String("/fees") && leafPaths(menu_).contains(QStringLiteral("/fees/receive")))
                navigate(QStringLiteral("/fees/receive"));
            else
                navigate(path);
        });
        row->addWidget(item);
        fixedItems_.append(item);
    }
    menuItem_ = new BarItem(QStringLiteral("apps_rounded"), QStringLiteral("apps_rounded"), QStringLiteral("Menu"), items);
    menuItem_->setObjectName(QStringLiteral("nav-menu"));
    // Opens the whole menu as a sheet; the other items lead straight to a page.
    connect(menuItem_, &QToolButton::clicked, this, &AdminFrame::openMenuSheet);
    row->addWidget(menuItem_);
    column->addWidget(items);
}

// The items on offer from left to right, with "Menu" last. isHidden() tells what updateBottomBar()
// decided even while the bar itself is not on screen, where isVisible() would be false for all of
// them.
QList<QToolButton*> AdminFrame::barItems() const
{
    QList<QToolButton*> out;
    for (QToolButton* item : fixedItems_) {
        if (!item->isHidden())
            out.append(item);
    }
    out.append(menuItem_);
    return out;
}

void AdminFrame::setPath(const QString& path)
{
    // The same location again changes nothing, so the menus and titles are not rebuilt.
    if (path == args_.path)
        return;
    args_.path = path;
    refresh();
}

void AdminFrame::refresh()
{
    static const AdminMe kEmptyUser;
    const AdminMe& me = context_ && context_->me() ? *context_->me() : kEmptyUser;
    // The location as the router writes it: the menu tells single reports apart by their query,
    // the pages are found by the decoded path alone.
    const QString& path = args_.path;

    const AdminPage* current = pageFor(args_.pages, Location::parse(path).path);
    // A location that matches none of the known pages is not refused here; the child decides what
    // to show for it. For a known page the user's permissions decide.
    allowed_ = !current || me.can(current->permissions);

    // The server's menu is used as soon as it resolves to at least one entry. Otherwise a flat
    // menu is made of the pages the user's permissions allow, in the order of args_.pages, with no
    // groups.
    const QList<MenuEntry> server = resolveMenu(me.menu, pagePaths(args_.pages), debugLogMenu);
    serverMenu_ = !server.isEmpty();
    if (serverMenu_) {
        menu_ = server;
    } else {
        menu_.clear();
        for (const AdminPage& page : args_.pages) {
            if (me.can(page.permissions))
                menu_.append(MenuEntry{page.title, page.icon, page.path, {}});
        }
    }

    // A name given by the caller goes before the one in the profile. The role comes from the
    // profile alone.
    displayName_ = args_.userName.isEmpty() ? me.fullName : args_.userName;
    role_ = me.role;

    // The flat menu has no groups and so no trail; the title then comes from the page, or is
    // "School admin" where no page matches. With the crumbs Fees, Reports, Daily the title is
    // "Daily" and the trail holds "Fees" and "Reports". A single crumb gives a title and an empty
    // trail.
    const QStringList crumbs = serverMenu_ ? breadcrumbFor(menu_, path) : QStringList{};
    title_ = !crumbs.isEmpty() ? crumbs.last() : current ? current->title : kFallbackTitle;
    trail_ = crumbs.size() >= 2 ? crumbs.mid(0, crumbs.size() - 1).join(kTrailSeparator) : QString();

    nav_->setMenu(menu_, serverMenu_, path);

    if (child_)
        child_->setVisible(allowed_);
    refusal_->setVisible(!allowed_);
    if (titleScope_)
        titleScope_->setTitle(title_);

    const QString trimmed = displayName_.trimmed();
    user_->setText(buttonText(initialOf(trimmed)));
    user_->setAccessibleDescription(trimmed);

    // These read the members set above (the titles, the menu, the name and the role), so they have
    // to stay at the end.
    updateTitle();
    updateCampuses(me);
    updateBottomBar();
    updateLeading();
    fillUserMenu();
}

// Moves the one menu panel to where this layout shows it, so its state survives a change of width.
// Phones have no drawer, but the panel waits in the drawer's column there too.
void AdminFrame::applyLayout(Layout layout)
{
    layout_ = layout;
    layoutApplied_ = true;
    const bool wide = layout == Layout::Wide;
    if (wide) {
        sidePanel_->layout()->addWidget(drawerBody_);
    } else {
        drawerOverlay_->column()->addWidget(drawerBody_);
    }
    // Giving a widget a new parent hides it, so the panel is shown again; it then appears whenever
    // the container around it does.
    drawerBody_->show();
    sidePanel_->setVisible(wide);
    sideDivider_->setVisible(wide);
    // Each overlay belongs to one layout: the drawer to medium, the sheet to phones. One left open
    // while the window is resized past the threshold would have no button to go with it.
    if (layout != Layout::Medium)
        closeDrawer();
    if (layout != Layout::Phone)
        closeMenuSheet();
    bottomBar_->setVisible(layout == Layout::Phone);
    campus_->setMaximumWidth(layout == Layout::Phone ? kPhoneCampusWidth : kCampusWidth);
    updateTitle();
    updateLeading();
}

void AdminFrame::updateLeading()
{
    if (router_ && router_->canPop()) {
        leading_->setIcon(materialIcon(QStringLiteral("arrow_back"), ColorRole::OnSurface, kLeadingIconSize));
        setPlainToolTip(leading_, QStringLiteral("Back"));
        leading_->setAccessibleName(QStringLiteral("Back"));
        leading_->show();
    } else if (layout_ == Layout::Medium) {
        leading_->setIcon(materialIcon(QStringLiteral("menu"), ColorRole::OnSurface, kLeadingIconSize));
        setPlainToolTip(leading_, QStringLiteral("Menu"));
        leading_->setAccessibleName(QStringLiteral("Menu"));
        leading_->show();
    } else {
        leading_->hide();
    }
    // Without the button the title would start too near the edge, so the left margin grows from 8
    // to 16. isHidden() is right here even before the frame itself is shown.
    appBar_->layout()->setContentsMargins(leading_->isHidden() ? kAppBarInset + kTitleInset : kAppBarInset, 0,
                                          kAppBarInset, 0);
}

void AdminFrame::updateTitle()
{
    // Wide, the trail and the title share one line; otherwise the trail gets a small line of its
    // own above the title, and that line disappears when there is no trail.
    if (layout_ == Layout::Wide) {
        titleLabel_->setText(trail_.isEmpty() ? title_ : trail_ + kTrailSeparator + title_);
        trailLabel_->clear();
        trailLabel_->hide();
    } else {
        titleLabel_->setText(title_);
        trailLabel_->setText(trail_);
        trailLabel_->setVisible(!trail_.isEmpty());
    }
}

void AdminFrame::updateCampuses(const AdminMe& me)
{
    const bool show = me.campuses.size() >= 2;
    QList<qint64> ids;
    for (const AdminCampus& campus : me.campuses)
        ids.append(campus.id);
    const QSignalBlocker block(campus_);
    // The entries are rebuilt only when the ids or their number differ, as refresh() runs often.
    // The count is one more than the campuses because of "All campuses": three campuses make four
    // entries. It also catches the first run, where both id lists may be empty but the box has no
    // entry yet.
    if (ids != campusIds_ || campus_->count() != me.campuses.size() + 1) {
        campusIds_ = ids;
        campus_->clear();
        const QIcon icon = materialIcon(QStringLiteral("apartment_outlined"), ColorRole::OnSurface, kCampusIconSize);
        campus_->addItem(icon, QStringLiteral("All campuses"));
        for (const AdminCampus& campus : me.campuses)
            campus_->addItem(icon, campus.name, QVariant::fromValue<qint64>(campus.id));
    }
    showSelectedCampus();
    campus_->setVisible(show);
}

void AdminFrame::showSelectedCampus()
{
    // Moving the index from code is not a choice by the user, so no signal goes out.
    const QSignalBlocker block(campus_);
    const std::optional<qint64> selected = context_ ? context_->campusId() : std::nullopt;
    int index = 0;
    if (selected) {
        const qsizetype at = campusIds_.indexOf(*selected);
        // Entry 0 is "All campuses", so every campus stands one place further than in campusIds_.
        // With the ids 4, 7 and 9 and campus 7 selected, indexOf gives 1 and the index is 2. No
        // selection, or an id not in the list, gives 0.
        index = at < 0 ? 0 : int(at) + 1;
    }
    campus_->setCurrentIndex(index);
}

void AdminFrame::updateBottomBar()
{
    const QList<QString> leaves = leafPaths(menu_);
    BarItem* selected = nullptr;
    for (int i = 0; i < fixedItems_.size(); ++i) {
        const BarSpec& spec = barSpecs()[i];
        // fixedItems_ is filled by buildBottomBar() with nothing but BarItem objects, which is
        // what makes this cast valid.
        auto* item = static_cast<BarItem*>(fixedItems_[i]);
        bool offered = false;
        for (const QString& leaf : leaves) {
            if (liesOn(leaf, spec.path)) {
                offered = true;
                break;
            }
        }
        // An item is offered when at least one entry of the user's menu lies on its path; the
        // others are hidden and leave their room to the rest.
        item->setVisible(offered);
        if (offered && !selected && liesOn(args_.path, spec.path))
            selected = item;
    }
    for (QToolButton* item : fixedItems_)
        static_cast<BarItem*>(item)->setSelected(item == selected);
    // With no item matching the location, or the matching one not offered, "Menu" is marked
    // instead, so exactly one item is marked at a time.
    static_cast<BarItem*>(menuItem_)->setSelected(!selected);
}

// Builds the entries anew at each call, as the name, the role and the theme may have changed
// since. clear() deletes the old actions, which belong to the menu, so no pointer to one may be
// kept across a call.
void AdminFrame::fillUserMenu()
{
    userMenu_->clear();

    auto* header = new QWidget(userMenu_);
    header->setObjectName(QStringLiteral("user-menu-header"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(kHeadInset, kAppBarGap, kHeadInset, kAppBarGap);
    column->setSpacing(0);
    auto* name = new QLabel(displayName_.isEmpty() ? QStringLiteral("Signed in") : displayName_, header);
    name->setObjectName(QStringLiteral("user-name"));
    name->setTextFormat(Qt::PlainText);
    kit::setText(name, TextRole::TitleSmall, ColorRole::OnSurface, kBoldWeight);
    column->addWidget(name);
    if (!role_.isEmpty()) {
        auto* role = new QLabel(role_, header);
        role->setObjectName(QStringLiteral("user-role"));
        role->setTextFormat(Qt::PlainText);
        kit::setText(role, TextRole::BodySmall, ColorRole::Muted);
        column->addWidget(role);
    }
    auto* headerAction = new QWidgetAction(userMenu_);
    // The action owns the header from here on, and the header goes with it at the next clear().
    headerAction->setDefaultWidget(header);
    // Read as it reads: who is signed in, and as what.
    const QString who = role_.isEmpty() ? name->text() : name->text() + QStringLiteral(", ") + role_;
    headerAction->setText(buttonText(who));
    header->setAccessibleName(who);
    userMenu_->addAction(headerAction);
    userMenu_->addSeparator();

    QAction* profile = userMenu_->addAction(materialIcon(QStringLiteral("person_outline"), ColorRole::Muted, kMenuIconSize),
                                            QStringLiteral("Profile"));
    profile->setData(QStringLiteral("profile"));
    connect(profile, &QAction::triggered, this, [this] { navigate(QStringLiteral("/profile")); });

    // The entry names the theme it leads to, not the present one: in the dark theme it reads
    // "Light theme" with the light icon. Its data stays "theme" either way.
    const bool dark = AdminTheme::instance().isDark();
    QAction* theme = userMenu_->addAction(
        materialIcon(dark ? QStringLiteral("light_mode_outlined") : QStringLiteral("dark_mode_outlined"), ColorRole::Muted,
                     kMenuIconSize),
        dark ? QStringLiteral("Light theme") : QStringLiteral("Dark theme"));
    theme->setData(QStringLiteral("theme"));
    connect(theme, &QAction::triggered, this, [this] {
        if (themeMode_)
            runDetached(themeMode_->toggle(AdminTheme::instance().platformIsDark()));
    });

    QAction* signOut =
        userMenu_->addAction(materialIcon(QStringLiteral("logout"), ColorRole::Muted, kMenuIconSize), QStringLiteral("Sign out"));
    signOut->setData(QStringLiteral("signout"));
    connect(signOut, &QAction::triggered, this, [this] {
        if (args_.onSignOut)
            args_.onSignOut();
    });
}

void AdminFrame::openDrawer()
{
    // Only the medium layout uses the drawer. When wide, the menu panel sits in the side panel and
    // the drawer would open empty.
    if (layout_ != Layout::Medium)
        return;
    drawerOverlay_->open();
    // With the focus on the overlay, Escape reaches its keyPressEvent() and closes the drawer.
    drawerOverlay_->setFocus(Qt::PopupFocusReason);
}

// The drawer's overlay is only hidden, because it holds the menu panel and is used again. The
// sheet's overlay is made for each opening and deleted afterwards.
void AdminFrame::closeDrawer() { drawerOverlay_->hide(); }

bool AdminFrame::isDrawerOpen() const { return drawerOverlay_->isVisible(); }

void AdminFrame::openMenuSheet()
{
    // Closing first keeps it at one sheet, whatever called this.
    closeMenuSheet();
    auto* overlay = new Overlay(Overlay::Kind::Sheet, [this] { closeMenuSheet(); }, this);
    // The sheet is made from the menu and location of this moment, which is why a new one is built
    // at each opening.
    auto* sheet = new MenuSheet(menu_, serverMenu_, args_.path, [this](const QString& path) { pickFromSheet(path); },
                                expansion_.get(), overlay->panel());
    overlay->column()->addWidget(sheet, 1);
    sheetOverlay_ = overlay;
    sheet_ = sheet;
    overlay->open();
    sheet->searchField()->setFocus(Qt::PopupFocusReason);
}

void AdminFrame::closeMenuSheet()
{
    if (sheetOverlay_) {
        sheetOverlay_->hide();
        // The call can come from the overlay's own mouse or key handler, which is still running,
        // so the deletion waits for the event loop. Hiding it makes it disappear at once.
        sheetOverlay_->deleteLater();
    }
    sheetOverlay_ = nullptr;
    sheet_ = nullptr;
}

MenuSheet* AdminFrame::menuSheet() const { return sheet_; }

void AdminFrame::pickFromDrawer(const QString& path)
{
    // Closed before navigating, so that nothing lies over the new page or over a question about
    // unsaved work.
    closeDrawer();
    navigate(path);
}

void AdminFrame::pickFromSheet(const QString& path)
{
    closeMenuSheet();
    navigate(path);
}

void AdminFrame::navigate(const QString& path)
{
    if (args_.onNavigate)
        args_.onNavigate(path);
}

// Watches for a drag from the left edge that opens the drawer. It sees the mouse events of the
// whole application, and sees one again for each parent it is passed up to. Global positions make
// the repeats harmless: they give the same result each time.
bool AdminFrame::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Every event of the application passes through here, so the other types leave first.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only widgets of this frame count, and only while the drawer can be opened and is closed.
    // isAncestorOf() is false across windows, so a drag in a dialog or a popup does not open it. A
    // release is still noted, so that no started drag is left over.
    if (layout_ != Layout::Medium || isDrawerOpen() || !widget || (widget != this && !isAncestorOf(widget))) {
        if (type == QEvent::MouseButtonRelease)
            edgeDragStart_.reset();
        return QWidget::eventFilter(watched, event);
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF at = mouse->globalPosition();
    if (type == QEvent::MouseButtonPress) {
        const QPoint local = mapFromGlobal(at.toPoint());
        // With the limit at 20, a press at x 0 to 19 starts a drag. Any other press drops a start
        // left from before.
        if (mouse->button() == Qt::LeftButton && local.x() >= 0 && local.x() < kEdgeDragWidth)
            edgeDragStart_ = at;
        else
            edgeDragStart_.reset();
    } else if (type == QEvent::MouseMove) {
        // Only the way to the right counts: a press at x 12 opens the drawer once the pointer
        // reaches x 44. The start is cleared first, so that further moves of the same drag do not
        // open it again.
        if (edgeDragStart_ && at.x() - edgeDragStart_->x() >= kEdgeDragDistance) {
            edgeDragStart_.reset();
            openDrawer();
            return true;
        }
    } else {
        edgeDragStart_.reset();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zorvane
