// Page parts as a page shows them: the header's title and actions at each window width,
// the empty and error boxes, the notice banner, the search button and the skeleton.
#include "shared/admin_ui/page_parts.h"
#include "support/colour_checks.h"
#include "support/test_theme.h"

#include "theme/icons.h"
#include "theme/theme.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

using namespace zorvane;
using zorvane::testing::contrast;

// Builds page parts in shown windows and checks what a user meets: which controls are visible,
// where they stand and what a click or key does. The header tests share the Page helper, which
// opens a window of a chosen width, puts the header at the top and records the label of an action
// when it runs; the other tests build their part directly. Brightness and the skeleton's animation
// switch are shared by the whole run, so the tests that change them set them back as their last
// step.
Q_DECLARE_METATYPE(zorvane::Brightness)
Q_DECLARE_METATYPE(zorvane::ButtonKind)
Q_DECLARE_METATYPE(zorvane::ColorRole)

namespace {

// A window of a given width holding a page with a header at the top.
struct Page {
    // The order of these members matters: they are initialised as declared, so the window must
    // exist before the page, and the page before its column. The window is held by value and
    // deletes its child widgets when the Page goes out of scope.
    QWidget window;
    QWidget* page = new QWidget(&window);
    QVBoxLayout* column = new QVBoxLayout(page);
    // Labels are kept in the order the actions ran, so a test can check order as well as count.
    QStringList pressed;

    // With no margins or spacing the header spans the full window width and starts at the top, so
    // tests can compare exact positions, such as a next row at y 0.
    explicit Page(int width)
    {
        window.resize(width, 800);
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }

    // Makes "Action 1" up to the given count. The callbacks capture this Page, so it has to
    // outlive any press; the label is captured by copy because the loop variable ends with its
    // round.
    QList<HeaderAction> actions(int count)
    {
        QList<HeaderAction> list;
        for (int i = 1; i <= count; ++i) {
            const QString label = QStringLiteral("Action %1").arg(i);
            list.append({label, QStringLiteral("download"), [this, label] { pressed << label; }});
        }
        return list;
    }

    // Adds the header at index 0 of the column with a stretch below it that takes the spare
    // height, then shows the window. A frame title that should count from the start must be
    // provided before this call. It is meant to be called once for a Page, since a second header
    // would land under the stretch.
    PageHeader* header(const QString& title, PageHeaderOptions options = {})
    {
        auto* h = new PageHeader(title, std::move(options), page);
        column->addWidget(h);
        column->addStretch(1);
        window.show();
        return h;
    }
};



// Keeps the order of the buttons, so comparing the result also checks which action comes first.
QStringList texts(const QList<QPushButton*>& buttons)
{
    QStringList list;
    for (QPushButton* b : buttons)
        list << b->text();
    return list;
}

// The menu must not be null. The tests also call this for headers that have no menu button, so
// moreMenu() has to give an empty menu there.
QStringList texts(const QMenu* menu)
{
    QStringList list;
    for (QAction* a : menu->actions())
        list << a->text();
    return list;
}

}  // namespace

// A slot with a partner ending in _data runs once for each row of that partner's table; the others
// run once.
class PagePartsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds this slot by its name and runs it once, before the first test, so all parts
    // are built under the test theme.
    void initTestCase() { zorvane::testing::installTestTheme(); }

    void headerActionsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("actions");
        QTest::addColumn<QStringList>("inlineButtons");
        QTest::addColumn<QStringList>("menuEntries");

        QTest::newRow("1000 wide, five actions") << 1000 << 5 << QStringList{"Action 1", "Action 2"}
                                                  << QStringList{"Action 3", "Action 4", "Action 5"};
        // 900 still counts as wide and 899 does not, so these two rows pin the exact limit. When
        // wide, the first two actions stay inline and the rest move to the menu, in order.
        QTest::newRow("900 wide, five actions") << 900 << 5 << QStringList{"Action 1", "Action 2"}
                                                 << QStringList{"Action 3", "Action 4", "Action 5"};
        QTest::newRow("899 wide, five actions")
            << 899 << 5 << QStringList{} << QStringList{"Action 1", "Action 2", "Action 3", "Action 4", "Action 5"};
        QTest::newRow("1000 wide, one action") << 1000 << 1 << QStringList{"Action 1"} << QStringList{};
        QTest::newRow("1000 wide, two actions") << 1000 << 2 << QStringList{"Action 1", "Action 2"} << QStringList{};
        // Below the limit even a single action goes into the menu, although at 1000 it would stand
        // inline.
        QTest::newRow("899 wide, one action") << 899 << 1 << QStringList{} << QStringList{"Action 1"};
        QTest::newRow("phone, two actions") << 400 << 2 << QStringList{} << QStringList{"Action 1", "Action 2"};
        QTest::newRow("no actions") << 1000 << 0 << QStringList{} << QStringList{};
    }

    void headerActionsByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, actions);
        QFETCH(QStringList, inlineButtons);
        QFETCH(QStringList, menuEntries);

        Page page(width);
        PageHeader* header =
            page.header(QStringLiteral("Students"), {.actions = page.actions(actions), .moreKey = "students-more"});

        QCOMPARE(texts(header->inlineButtons()), inlineButtons);
        for (QPushButton* button : header->inlineButtons())
            QVERIFY(button->isVisible());
        QCOMPARE(texts(header->moreMenu()), menuEntries);
        QToolButton* more = header->moreButton();
        // The button is null, not just hidden, when the menu has no entries, so it must be tested
        // before use.
        QCOMPARE(more != nullptr, !menuEntries.isEmpty());
        if (more) {
            QVERIFY(more->isVisible());
            QCOMPARE(more->toolTip(), QStringLiteral("More actions"));
            QCOMPARE(more->objectName(), QStringLiteral("students-more"));
        }
        // Every action does what it says, wherever it stands.
        for (QPushButton* button : header->inlineButtons())
            QTest::mouseClick(button, Qt::LeftButton);
        // trigger() runs the entry's action without opening the popup.
        for (QAction* entry : header->moreMenu()->actions())
            entry->trigger();
        // The inline buttons were pressed first and the menu entries after them, so the record
        // must be the two lists joined. With five actions at 1000 that is Action 1 and 2, then 3
        // to 5.
        QCOMPARE(page.pressed, inlineButtons + menuEntries);
    }

    void headerRelayoutsWhenTheWindowCrosses900()
    {
        Page page(1000);
        PageHeader* header = page.header(QStringLiteral("Students"), {.actions = page.actions(3)});
        QCOMPARE(header->inlineButtons().size(), 2);
        page.window.resize(899, 800);
        // The new layout may follow the resize in a later event, so the check is repeated until it
        // holds or times out.
        QTRY_COMPARE(header->inlineButtons().size(), 0);
        QCOMPARE(texts(header->moreMenu()), (QStringList{"Action 1", "Action 2", "Action 3"}));
        // The header must also come back from the narrow layout: of three actions two return
        // inline, and the third alone stays in the menu.
        page.window.resize(900, 800);
        QTRY_COMPARE(texts(header->inlineButtons()), (QStringList{"Action 1", "Action 2"}));
        QCOMPARE(texts(header->moreMenu()), QStringList{"Action 3"});
    }

    void headerWideLayoutIsOneRow()
    {
        Page page(1000);
        auto* add = new QPushButton(QStringLiteral("Add student"));
        PageHeader* header = page.header(QStringLiteral("Students"),
                                         {.subtitle = "All campuses", .primary = add, .actions = page.actions(3)});
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        const QList<QPushButton*> buttons = header->inlineButtons();
        // Title block, the inline actions, the menu button, then the primary button.
        QVERIFY(header->titleLabel()->geometry().right() < buttons[0]->x());
        // QRect's right() is x + width - 1, the last pixel inside, so this holds when two
        // neighbours touch and fails as soon as they overlap.
        QVERIFY(buttons[0]->geometry().right() < buttons[1]->x());
        QVERIFY(buttons[1]->geometry().right() < header->moreButton()->x());
        QVERIFY(header->moreButton()->geometry().right() < add->x());
        QCOMPARE(header->subtitleLabel()->text(), QStringLiteral("All campuses"));
        // Tab follows the same order.
        QStringList chain;
        // The focus chain is a ring and does not end by itself, so the limit of four stops the
        // walk. Widgets that Tab skips are passed over.
        for (QWidget* w = buttons[0]; w && chain.size() < 4; w = w->nextInFocusChain()) {
            if (!(w->focusPolicy() & Qt::TabFocus))
                continue;
            auto* button = qobject_cast<QAbstractButton*>(w);
            // The menu button is recognised by its pointer and given a fixed name. A widget that
            // is no button adds an empty text, which makes the comparison fail rather than go
            // unnoticed.
            chain << (w == header->moreButton() ? QStringLiteral("More actions") : button ? button->text() : QString());
        }
        QCOMPARE(chain, (QStringList{"Action 1", "Action 2", "More actions", "Add student"}));
    }

    void headerOnAPhonePutsThePrimaryButtonUnderTheTitle()
    {
        Page page(400);
        auto* add = new QPushButton(QStringLiteral("Add student"));
        PageHeader* header =
            page.header(QStringLiteral("Students"), {.primary = add, .actions = page.actions(1)});
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        // The title's lower edge is mapped into the header, as the label may sit inside another
        // widget. If that edge is at 28, the button's y must be above 27, so it starts at 28 or
        // lower down.
        QVERIFY(add->y() > header->titleLabel()->mapTo(header, QPoint(0, header->titleLabel()->height())).y() - 1);
        // Under the title the primary button takes the full width of the header.
        QCOMPARE(add->width(), header->width());
        QVERIFY(header->moreButton());
    }

    // An icon-only primary (a "+" that opens a menu) stays at the end of the title's row.
    void headerOnAPhoneKeepsAnIconPrimaryBesideTheTitle()
    {
        Page page(400);
        auto* add = new QToolButton;
        add->setIcon(materialIcon(QStringLiteral("add"), ColorRole::OnSurface, 24));
        add->setAccessibleName(QStringLiteral("New"));
        setButtonKind(add, ButtonKind::Icon);
        PageHeader* header = page.header(QStringLiteral("Classes"), {.primary = add});
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        QLabel* title = header->titleLabel();
        // The button starts above the title's lower edge, so the two share a row; the next check
        // puts the title wholly to its left.
        QVERIFY(add->y() < title->mapTo(header, QPoint(0, title->height())).y());
        QVERIFY(title->mapTo(header, QPoint(title->width(), 0)).x() <= add->x());
        // The header's last pixel column is width - 1, so the button ends flush with the right
        // edge.
        QCOMPARE(add->geometry().right(), header->width() - 1);
    }

    void headerOnAPhoneWithHiddenTitleKeepsOneRow()
    {
        Page page(400);
        // The frame already shows the same title, so the header hides its own. The primary button
        // then has no title to stand under and shares one row with the menu button.
        PageTitleScope::provide(&page.window, QStringLiteral("Students"));
        auto* add = new QPushButton(QStringLiteral("Add student"));
        PageHeader* header =
            page.header(QStringLiteral("Students"), {.primary = add, .actions = page.actions(1)});
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        QVERIFY(header->isTitleHidden());
        QToolButton* more = header->moreButton();
        // Centres are whole pixels, so buttons of different heights can differ by one even when
        // they are aligned.
        QVERIFY(qAbs(add->geometry().center().y() - more->geometry().center().y()) <= 1);
        // Here the primary button comes first, from the left edge, and the menu button follows; in
        // the wide layout the order is the other way round.
        QVERIFY(add->geometry().right() < more->x());
        QCOMPARE(add->x(), 0);
    }

    void headerTitleHiddenWhenTheFrameShowsIt_data()
    {
        QTest::addColumn<QString>("frameTitle");
        QTest::addColumn<bool>("hidden");
        // Titles are compared without regard to case or to blanks at the ends, so "  students "
        // counts as "Students".
        QTest::newRow("same word, other case, blanks around") << "  students " << true;
        QTest::newRow("same") << "Students" << true;
        // The whole title has to match; a shared beginning is not enough.
        QTest::newRow("different") << "Student List" << false;
    }

    void headerTitleHiddenWhenTheFrameShowsIt()
    {
        QFETCH(QString, frameTitle);
        QFETCH(bool, hidden);
        Page page(1000);
        PageTitleScope::provide(&page.window, frameTitle);
        PageHeader* header = page.header(QStringLiteral("Students"), {.subtitle = "Every student of the school"});
        QCOMPARE(header->isTitleHidden(), hidden);
        QCOMPARE(header->titleLabel()->isVisible(), !hidden);
        // The subtitle shows either way.
        QVERIFY(header->subtitleLabel()->isVisible());
        // The subtitle alone is enough to keep the header from collapsing.
        QVERIFY(header->height() > 0);
    }

    void headerFollowsAChangedFrameTitle()
    {
        Page page(1000);
        PageTitleScope* scope = PageTitleScope::provide(&page.window, QStringLiteral("Dashboard"));
        PageHeader* header = page.header(QStringLiteral("Students"));
        QVERIFY(!header->isTitleHidden());
        scope->setTitle(QStringLiteral("Students"));
        // There is no wait after setTitle, so the header has to follow the scope within the call
        // itself and not in a later event.
        QVERIFY(header->isTitleHidden());
        scope->setTitle(QStringLiteral("Fees"));
        QVERIFY(!header->isTitleHidden());
        QVERIFY(header->titleLabel()->isVisible());
    }

    void headerWithNothingToShowTakesNoRoom()
    {
        Page page(1000);
        PageTitleScope::provide(&page.window, QStringLiteral("Students"));
        PageHeader* header = page.header(QStringLiteral("Students"));
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        // The title is hidden and there is no subtitle, action or primary button, so nothing is
        // left that needs height.
        QCOMPARE(header->height(), 0);
        auto* below = new QLabel(QStringLiteral("first row"));
        // Index 1 lies between the header and the stretch, so the label's y shows directly how
        // much room the header takes.
        page.column->insertWidget(1, below);
        QTRY_COMPARE(below->y(), 0);
    }

    void headerTitleIsPlainText()
    {
        Page page(1000);
        PageHeader* header = page.header(QStringLiteral("<b>Fees</b>"));
        QCOMPARE(header->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(header->titleLabel()->text(), QStringLiteral("<b>Fees</b>"));
    }

    void errorBox()
    {
        int retries = 0;
        ErrorBox box(QStringLiteral("<b>Server</b> unavailable"), [&retries] { ++retries; });
        QSignalSpy retrySignal(&box, &ErrorBox::retryRequested);
        box.show();
        QCOMPARE(box.headingLabel()->text(), QStringLiteral("Something went wrong"));
        QCOMPARE(box.messageLabel()->text(), QStringLiteral("<b>Server</b> unavailable"));
        // The message may hold text from elsewhere, so its tags have to show as typed.
        QCOMPARE(box.messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(box.retryButton()->text(), QStringLiteral("Try again"));
        QCOMPARE(box.badge()->iconName(), QStringLiteral("cloud_off"));
        // Heading above the message above the button.
        QVERIFY(box.headingLabel()->y() < box.messageLabel()->y());
        QVERIFY(box.messageLabel()->y() < box.retryButton()->y());
        QTest::mouseClick(box.retryButton(), Qt::LeftButton);
        // One click has to reach both the callback and the signal, once each.
        QCOMPARE(retries, 1);
        QCOMPARE(retrySignal.size(), 1);
    }

    void emptyState_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("with a message") << "Add a student to see it here.";
        QTest::newRow("without a message") << "";
    }

    void emptyState()
    {
        QFETCH(QString, message);
        EmptyState empty(QStringLiteral("No students"), QStringLiteral("people"), message);
        empty.show();
        QCOMPARE(empty.titleLabel()->text(), QStringLiteral("No students"));
        // An empty message makes no label at all, so messageLabel() is null and must be tested
        // before its text is read.
        QCOMPARE(empty.messageLabel() != nullptr, !message.isEmpty());
        if (empty.messageLabel())
            QCOMPARE(empty.messageLabel()->text(), message);
        QCOMPARE(empty.badge()->iconName(), QStringLiteral("people"));
    }

    void noticeBanner_data()
    {
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<QString>("icon");
        QTest::newRow("success") << Tone::Success << "check_circle";
        QTest::newRow("warning") << Tone::Warning << "warning";
        QTest::newRow("danger") << Tone::Danger << "error";
    }

    void noticeBanner()
    {
        QFETCH(Tone, tone);
        QFETCH(QString, icon);
        NoticeBanner banner(QStringLiteral("Fee <b>due</b>"), tone);
        // No icon is passed in; the banner picks it from the tone.
        QCOMPARE(banner.iconName(), icon);
        QCOMPARE(banner.text(), QStringLiteral("Fee <b>due</b>"));
        QCOMPARE(banner.textLabel()->textFormat(), Qt::PlainText);
    }

    void searchButton_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("runs");
        QTest::newRow("idle with an action") << false << true << true << 1;
        // The button is enabled only when it has an action and is not busy. Here the action is
        // set, yet busy blocks it, so the click below must not count.
        QTest::newRow("busy ignores presses") << true << true << false << 0;
        QTest::newRow("no action") << false << false << false << 0;
    }

    void searchButton()
    {
        QFETCH(bool, busy);
        QFETCH(bool, withAction);
        QFETCH(bool, enabled);
        QFETCH(int, runs);
        int count = 0;
        SearchButton button(QStringLiteral("Search"));
        if (withAction)
            button.setOnPressed([&count] { ++count; });
        button.setBusy(busy);
        button.show();
        QCOMPARE(button.text(), QStringLiteral("Search"));
        QCOMPARE(button.isEnabled(), enabled);
        QCOMPARE(button.showsSpinner(), busy);
        // A disabled button drops the click, so the count stays 0 in the rows where enabled is
        // false.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(count, runs);
        button.setBusy(false);
        QCOMPARE(button.showsSpinner(), false);
        // Ending busy does not simply enable the button: without an action it stays disabled.
        QCOMPARE(button.isEnabled(), withAction);
    }

    // The search icon is drawn in the colour of the button's kind, so on an outlined button it
    // stands out from the card instead of taking the colour meant for a filled one.
    void spinnerButtonIconFollowsItsKind_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<ButtonKind>("kind");
        QTest::addColumn<ColorRole>("ink");
        QTest::addColumn<ColorRole>("ground");
        // Makes eight rows, four button kinds under two brightnesses. Each row names the role the
        // icon must be drawn in and the role it stands on.
        for (const auto& [name, brightness] : {std::pair{"light", Brightness::Light}, std::pair{"dark", Brightness::Dark}}) {
            QTest::addRow("%s filled", name) << brightness << ButtonKind::Filled << ColorRole::OnPrimary << ColorRole::Primary;
            QTest::addRow("%s outlined", name) << brightness << ButtonKind::Outlined << ColorRole::Primary << ColorRole::Surface;
            QTest::addRow("%s text", name) << brightness << ButtonKind::Text << ColorRole::Primary << ColorRole::Surface;
            QTest::addRow("%s danger", name) << brightness << ButtonKind::Danger << ColorRole::OnError << ColorRole::Error;
        }
    }
    void spinnerButtonIconFollowsItsKind()
    {
        QFETCH(Brightness, brightness);
        QFETCH(ButtonKind, kind);
        QFETCH(ColorRole, ink);
        QFETCH(ColorRole, ground);
        // Without the icons there would be no glyph to search for in the image, so the test stops
        // here with a clear cause.
        QVERIFY(materialIconsAvailable());
        // Set before the button is made, so that its icon is drawn in the colours of this row's
        // brightness.
        AdminTheme::instance().setBrightness(brightness);
        SearchButton button(QStringLiteral("Search"), [] {});
        setButtonKind(&button, kind);
        const QImage image = button.icon().pixmap(QSize(18, 18)).toImage();
        // Pixels at the edge of a glyph are partly transparent, so the one with the highest alpha
        // shows the ink best. Starting from alpha 0 lets the first painted pixel take over.
        QColor strongest(0, 0, 0, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).alpha() > strongest.alpha())
                    strongest = image.pixelColor(x, y);
            }
        }
        // rgb() leaves alpha out, so a glyph whose strongest pixel is not fully opaque can still
        // match the role's colour.
        QCOMPARE(strongest.rgb(), colorOf(ink).rgb());
        // The right role is not enough by itself: the ink must also reach a contrast of 3 on its
        // ground in this brightness.
        QVERIFY(contrast(colorOf(ink), colorOf(ground)) >= 3.0);
        AdminTheme::instance().setBrightness(Brightness::Light);
    }

    void formSectionSpacingFollowsTheScreenClass_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("spacing");
        // The spacing changes between 599 and 600, and the last row shows that it does not grow
        // again at 1300.
        QTest::newRow("phone") << 599 << 12;
        QTest::newRow("tablet") << 600 << 16;
        QTest::newRow("desktop") << 1300 << 16;
    }

    void formSectionSpacingFollowsTheScreenClass()
    {
        QFETCH(int, width);
        QFETCH(int, spacing);
        QWidget window;
        window.resize(width, 600);
        auto* body = new QLabel(QStringLiteral("body"));
        auto* trailing = new QPushButton(QStringLiteral("Search"));
        auto* section = new FormSection(QStringLiteral("Select Criteria"), body, trailing, {}, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(section);
        window.show();
        QCOMPARE(section->spacing(), spacing);
        QCOMPARE(section->titleLabel()->text(), QStringLiteral("Select Criteria"));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Title, body, then the trailing control at the right edge.
        QCOMPARE(section->titleLabel()->x(), spacing);
        QVERIFY(section->titleLabel()->y() < body->y());
        QVERIFY(body->y() < trailing->y());
        // right() is the last pixel inside the button, so one more is taken off to get the gap. In
        // a card 576 wide, a button ending at pixel 559 leaves 576 - 559 - 1 = 16.
        QCOMPARE(section->card()->width() - trailing->geometry().right() - 1, spacing);
    }

    void skeleton_data()
    {
        QTest::addColumn<bool>("animations");
        QTest::newRow("pulsing") << true;
        QTest::newRow("reduced motion") << false;
    }

    void skeleton()
    {
        QFETCH(bool, animations);
        // The switch belongs to the class and not to one bar, so it is set before the bar is made
        // and shown.
        Skeleton::setAnimationsEnabled(animations);
        Skeleton bar(std::nullopt, 14, 6);
        bar.show();
        QCOMPARE(bar.isPulsing(), animations);
        if (animations) {
            // The pulse needs time to move, so the test waits for the opacity to leave 1.0 and
            // then checks that it has not gone under 0.55.
            QTRY_VERIFY(bar.opacity() < 1.0);
            QVERIFY(bar.opacity() >= 0.55);
        } else {
            // With animations off the bar stays fully opaque instead of stopping part of the way
            // through a pulse.
            QCOMPARE(bar.opacity(), 1.0);
        }
        bar.hide();
        // A hidden bar must not keep an animation running.
        QVERIFY(!bar.isPulsing());
        Skeleton::setAnimationsEnabled(true);
    }

    void panelReactsOnlyWithATapAction()
    {
        int taps = 0;
        // The two panels differ only in the callback, so any difference in how they react comes
        // from it.
        Panel tappable(new QLabel(QStringLiteral("Fees")), QMargins(16, 16, 16, 16), [&taps] { ++taps; });
        Panel still(new QLabel(QStringLiteral("Fees")), QMargins(16, 16, 16, 16));
        tappable.show();
        still.show();
        // Press and release are sent apart, because the pressed state can only be read between
        // them.
        QTest::mousePress(&still, Qt::LeftButton);
        QVERIFY(!still.isPressed());
        QTest::mouseRelease(&still, Qt::LeftButton);
        QTest::mouseClick(&tappable, Qt::LeftButton);
        QCOMPARE(taps, 1);
        // Return must do the same as a click, which takes the count from 1 to 2.
        QTest::keyClick(&tappable, Qt::Key_Return);
        QCOMPARE(taps, 2);
        QVERIFY(tappable.isTappable());
        QVERIFY(!still.isTappable());
    }
};

// The tests make widgets, so they need the full application object that this macro creates.
QTEST_MAIN(PagePartsTest)
#include "tst_page_parts.moc"
