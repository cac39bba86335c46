// The wizard form on the offscreen platform, driven through its buttons, radio
// buttons and keys, with a fake of the steps that records what the pages showed
// while each step ran.

#include "foundation/ui/qzFoundationUiInit.h"
#include "foundation/ui/qzComboBox.h"
#include "platform/gui/guiApplication.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/zvQtPrinters.h"
#include "tests/ui/uiTestSupport.h"
#include "wizard/ZorvantMainForm.h"
#include "wizard/ZorvantParams.h"
#include "wizard/ZorvantStartup.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {
// What the window showed: page, title, description, and the three buttons.
struct TPageRow
{
    int Page = -1;
    QString Title;
    QString Description;
    bool Back = false, Next = false, Cancel = false;
    QString CancelCaption;
    // Every field takes part, so an EXPECT_EQ on two rows fails on any difference in page, texts,
    // enabled states or the Cancel caption.
    bool operator==(const TPageRow &o) const
    {
        return Page == o.Page && Title == o.Title && Description == o.Description && Back == o.Back
               && Next == o.Next && Cancel == o.Cancel && CancelCaption == o.CancelCaption;
    }
};

// gtest uses this printer to show both rows when an EXPECT_EQ on TPageRow fails; the Qt strings
// are printed through toStdString.
std::ostream &operator<<(std::ostream &os, const TPageRow &r)
{
    return os << "{page " << r.Page << ", \"" << r.Title.toStdString() << "\", \"" << r.Description.toStdString()
              << "\", back " << r.Back << ", next " << r.Next << ", cancel " << r.Cancel << " \""
              << r.CancelCaption.toStdString() << "\"}";
}

// Takes a snapshot of what the form shows at the moment of the call. The braced values follow the
// field order of TPageRow: page index, title, description, the enabled state of Back, Next and
// Cancel, then the Cancel button's caption.
TPageRow Row(const TZorvantMainForm &f)
{
    return {f.PageIndex(),           f.TitleLabel->text(),       f.DescriptionLabel->text(),
            f.BackButton->isEnabled(), f.NextButton->isEnabled(), f.CancelButton->isEnabled(),
            f.CancelButton->text()};
}

// The expected Hungarian texts contain accented letters, so literals are read as UTF-8 rather than
// Latin-1.
QString U(const char *utf8) { return QString::fromUtf8(utf8); }

// No person on any platform: the error display prints to standard error.
struct TUnattended
{
    TUnattended() { SetGuiUnattended(true); }
    // Passing nullopt returns the setting to unset rather than to false, so a scoped TUnattended
    // leaves no forced mode behind for later tests.
    ~TUnattended() { SetGuiUnattended(std::nullopt); }
};

// Screenshots of the pages, kept in the build folder for a person to look at.
void Shot(TZorvantMainForm &f, const QString &name)
{
    // The folder is relative to the working directory, and mkpath does nothing if it already
    // exists.
    const QString folder = QDir::currentPath() + QStringLiteral("/wizard-screenshots");
    QDir().mkpath(folder);
    // The result of save is ignored, so a screenshot that cannot be written never fails a test.
    f.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Fake of the wizard's steps. Each step appends its name to Calls and copies the run choices. The
// fetch and store steps also take a snapshot of the form while their step line is marked as
// running. The public flags and lists set beforehand decide what each step returns or throws.
class TFakeSteps : public IZorvantSteps
{
public:
    // Seen dereferences this pointer, so it must be set before any fetch or store step runs;
    // Create sets it right after building the form.
    TZorvantMainForm *Form = nullptr;
    QStringList Calls;
    QList<TPageRow> RowsSeen;        // the window while a download or storing step ran
    TZorvantRunChoices LastChoices;
    // Each entry is a bank code, padding spaces, then a name; the tests compare
    // banks->currentText() against these exact strings.
    QStringList Banks{QStringLiteral("EKB   - Európai Központi Bank"), QStringLiteral("MNB   - Magyar Nemzeti Bank"),
                      QStringLiteral("OTP   - OTP Bank")};
    // LoadCurrencies returns these codes; the history test expects exactly two rows on the
    // currency page because of them.
    QStringList Codes{QStringLiteral("EUR"), QStringLiteral("USD")};
    // A non-empty list makes the matching step report Ok as false and hand these entries on as its
    // errors.
    QStringList FetchErrors, StoreErrors, BankErrors;
    // When set, the storing step throws only after its snapshot is taken, so RowsSeen still shows
    // the storing page.
    bool StoreRaises = false;
    bool FetchRaises = false;
    // Copied into the rates on every download; false makes the form print the stale-rate warning
    // on the review page.
    bool RatesCurrent = true;
    bool BadRateTime = false; // a rate time no date can be made of
    QString ShotPrefix;
    std::function<void()> AtStepEnd; // the last thing a download or storing step does

    // Runs while the form is being built, before Form is set. It never touches Form or the host,
    // so it sends no step lines. Ok is true only when BankErrors is empty.
    TZorvantBanksResult LoadBanks(const TZorvantRunChoices &choices, IZorvantStepHost &) override
    {
        Calls << QStringLiteral("LoadBanks");
        LastChoices = choices;
        TZorvantBanksResult r;
        r.Banks = Banks;
        r.Errors = BankErrors;
        r.Ok = BankErrors.isEmpty();
        return r;
    }
    TZorvantCurrenciesResult LoadCurrencies(const TZorvantRunChoices &, IZorvantStepHost &host) override
    {
        Calls << QStringLiteral("LoadCurrencies");
        // Marks the database step as running and then as done, without taking a snapshot of the
        // form.
        host.StepLine(StepConnectDatabase, true);
        host.StepLine(StepConnectDatabase, false);
        TZorvantCurrenciesResult r;
        r.Codes = Codes;
        return r;
    }
    TZorvantStepResult FetchCurrentRates(const TZorvantRunChoices &choices, TZorvantRates &rates,
                                         IZorvantStepHost &host) override
    {
        // The snapshot is taken before the throw check, so a raising download still leaves its
        // page-2 row in RowsSeen.
        Seen(QStringLiteral("FetchCurrentRates"), choices, host, StepProcess1, QStringLiteral("2-download"));
        if (FetchRaises)
            throw std::runtime_error("step failed");
        // Source 1 gets three OTP records (USD, EUR, GBP), which the review list then shows as
        // three rows. Source 8 gets a single ECB record. Any other source leaves the rates empty.
        if (choices.Source == 1) {
            for (const char *code : {"USD", "EUR", "GBP"}) {
                auto r = std::make_unique<TOTPCurrencyRecord>();
                r->Code = QString::fromLatin1(code);
                r->PriceQty = 1;
                r->Middle = 380;
                r->CurrencyBuy = 370;
                r->CurrencySale = 390;
                rates.OTPRates.push_back(std::move(r));
            }
            // Only source 1 sets a rate time. The OTP review test expects DateTimeLabel to be
            // filled after the download.
            rates.RateTime = EncodeDateTime(2026, 8, 5, 10, 30, 0, 0);
        } else if (choices.Source == 8) {
            auto r = std::make_unique<TEKBCurrencyRecord>();
            r->Code = QStringLiteral("USD");
            r->Price = 1.0845;
            rates.ECBRates.push_back(std::move(r));
        }
        rates.RatesCurrent = RatesCurrent;
        // This runs after the source branches, so the NaN replaces even the time that source 1
        // set.
        if (BadRateTime)
            rates.RateTime = std::numeric_limits<double>::quiet_NaN();
        TZorvantStepResult result;
        result.Errors = FetchErrors;
        result.Ok = FetchErrors.isEmpty();
        // The hook runs while the form is still inside the step call, just before the result goes
        // back. The quick-click test uses this moment to queue a click.
        if (AtStepEnd)
            AtStepEnd();
        return result;
    }
    TZorvantStepResult FetchHistoryRates(const TZorvantRunChoices &choices, TZorvantRates &rates,
                                         IZorvantStepHost &host) override
    {
        // The snapshot uses the same download step line as the current-rate fetch, with its own
        // shot name.
        Seen(QStringLiteral("FetchHistoryRates"), choices, host, StepProcess1, QStringLiteral("2-history"));
        // Builds a single EUR currency object dated 2026.08.05. The history review list then shows
        // one row with that date in column 0.
        rates.CurrencyObjects = std::make_unique<TCurrencyObjectList>();
        auto o = std::make_unique<TCurrencyObject>();
        o->FillWithData(QStringLiteral("EUR"), QString(), QString(), EncodeDate(2026, 8, 5), 1, 390, 392, 391);
        rates.CurrencyObjects->AddCurrency(std::move(o));
        TZorvantStepResult result;
        result.Errors = FetchErrors;
        // Ok is false on every call, whatever FetchErrors holds. The fake neither throws nor calls
        // AtStepEnd here.
        result.Ok = false;
        return result;
    }
    TZorvantStepResult StoreCurrentRates(const TZorvantRunChoices &choices, TZorvantRates &,
                                         IZorvantStepHost &host) override
    {
        // Current and history storing share Store and differ only in the name recorded in Calls.
        return Store(QStringLiteral("StoreCurrentRates"), choices, host);
    }
    TZorvantStepResult StoreHistoryRates(const TZorvantRunChoices &choices, TZorvantRates &,
                                         IZorvantStepHost &host) override
    {
        return Store(QStringLiteral("StoreHistoryRates"), choices, host);
    }

private:
    // The order matters: mark the step line as running, take the snapshot and the optional
    // screenshot, then mark it done. This way RowsSeen shows the page as it looked in the middle
    // of the step.
    void Seen(const QString &call, const TZorvantRunChoices &choices, IZorvantStepHost &host, TZorvantStepLine line,
              const QString &shot)
    {
        Calls << call;
        LastChoices = choices;
        host.StepLine(line, true);
        RowsSeen << Row(*Form);
        // A screenshot is taken only when a prefix is set; for example "current-" plus
        // "2-download" gives current-2-download.png.
        if (!ShotPrefix.isEmpty())
            Shot(*Form, ShotPrefix + shot);
        host.StepLine(line, false);
    }
    TZorvantStepResult Store(const QString &call, const TZorvantRunChoices &choices, IZorvantStepHost &host)
    {
        Seen(call, choices, host, StepDatabase1, QStringLiteral("4-storing"));
        // The throw comes after Seen, so the storing row is recorded before the exception reaches
        // the form.
        if (StoreRaises)
            throw std::runtime_error("step failed");
        TZorvantStepResult result;
        result.Errors = StoreErrors;
        result.Ok = StoreErrors.isEmpty();
        if (AtStepEnd)
            AtStepEnd();
        return result;
    }
};

// Fixture with a fresh temporary folder for the ini file, one fake of the steps, and at most one
// live form at a time.
class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QTemporaryDir creates its folder in the constructor; if that failed, IniFile would point
        // into a folder that does not exist.
        ASSERT_TRUE(fDir.isValid());
        InitZorvantUnits();
        ApplyZorvantFrameworkSwitches();
        InitFoundationUi();
        // Startup parameters are cleared after the framework is set up, so each test starts from
        // the defaults and then sets only the Param values it needs.
        ClearStartupParams();
    }
    void TearDown() override
    {
        // Tests that build several forms delete fForm and set it to null themselves, which makes
        // this delete a no-op in their case.
        delete fForm;
        DoneFoundationUi();
        // Teardown runs in the reverse order of SetUp.
        DoneZorvantUnits();
    }
    QString IniFile() const { return fDir.path() + QStringLiteral("/zorvant.ini"); }

    TZorvantMainForm &Create()
    {
        // Create overwrites fForm without deleting it, so a loop must delete the previous form
        // before calling Create again. LoadBanks already runs inside this call;
        // ProxyComesFromItsOwnSection relies on that.
        fForm = TqzForm::create<TZorvantMainForm>(fSteps, IniFile());
        fSteps.Form = fForm;
        // A short close delay keeps the silent tests fast. SilentRunsSkipTheReviewAndClose checks
        // that closing took at least this long.
        fForm->SilentCloseDelay = 300;
        return *fForm;
    }
    TZorvantMainForm &Show()
    {
        fForm->show();
        fForm->activateWindow();
        // A silent run goes all the way (and closes) inside its first activation.
        if (!ParamSilent) {
            // In a silent run the form may already be closed by the time the wait would end, so
            // waiting for activation is skipped.
            EXPECT_TRUE(QTest::qWaitForWindowActive(fForm));
        }
        return *fForm;
    }
    // A radio button or check box takes a click on its indicator; a push button anywhere.
    static void Click(QAbstractButton *b)
    {
        // Push buttons are clicked in their centre. Other buttons are clicked 8 px from the left
        // edge, at half the height, where the check indicator is drawn.
        if (qobject_cast<QPushButton *>(b))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }

    // Members are built in declaration order, so the temporary folder exists before any form reads
    // the ini path.
    QTemporaryDir fDir;
    TFakeSteps fSteps;
    TZorvantMainForm *fForm = nullptr;
};

// The expected title and description of each page. The Cancel and Exit captions are the two texts
// of CancelButton, and Exit shows on pages 5 and 6.
const QString TitleWelcome = U("Üdvözli Önt a Quenlor devolan");
const QString DescWelcome = U("Adja meg, melyik bank melyik árfolyam-típusát kívánja lekérdezni.");
const QString TitleHistory = U("Devizák kiválasztása");
const QString DescHistory = U("Jelölje ki a frissítendő devizanemeket és a lekérdezés intervallumát.");
const QString TitleConnect = U("Aktuális árfolyamok letöltése a kiválasztott bank szerveréről");
const QString DescConnect =
    U("A program jelenleg az árfolyamokat kérdezi le a kiválasztott bank szerveréről. Kérjük várjon...");
const QString TitleReview = U("Devizák és árfolyamok áttekintése");
const QString DescReviewCurrent =
    U("Ezen a képernyőn kiválaszthatja, mely devizákat kívánja importálni a Quenlor Ügyviteli Rendszer 2026 alá");
const QString DescReviewHistory = U("Ezen a képernyőn importálás előtt megtekintheti a program által generált árfolyamokat");
const QString TitleStoring = U("Devizanemek és árfolyamok létrehozás");
const QString DescStoring = U("A program jelenleg a Quenlor Ügyviteli Rendszer 2026-t aktualizálja a kiválasztott "
                              "árfolyamok létrehozásával. Kis türelmet...");
const QString TitleFinished = U("Devizanemek és árfolyamok létrehozása sikeresen megtörtént");
const QString DescFinished =
    U("A program sikeresen frissítette a Quenlor Ügyviteli Rendszer 2026-t a kiválasztott árfolyamokkal.");
const QString TitleError = U("Devizanemek és árfolyamok létrehozása nem sikerült");
const QString DescError =
    U("A program nem tudta frissíteni a Quenlor Ügyviteli Rendszer 2026-t. Az oko(ka)t a lenti listán láthatja.");
const QString Cancel = U("Mégsem");
const QString Exit = U("Kilépés");
} // namespace

TEST_F(MainFormTest, InteractiveCurrentRateRunPageByPage)
{
    fSteps.ShotPrefix = QStringLiteral("current-");
    TZorvantMainForm &f = Create();
    Show();
    // The window has a fixed size and title, checked right after it is shown.
    EXPECT_EQ(f.size(), QSize(528, 419));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Quenlor devolan 2026 v21.80 "));
    // At first no source is chosen, which is why Next is off in the first row.
    EXPECT_EQ(f.bank->ItemIndex(), -1);
    EXPECT_EQ(f.meFromDate->text(), QStringLiteral("2026.01.01"));
    // The end date defaults to today and the start date is fixed.
    EXPECT_EQ(f.meToDate->text(), DateToStr(Date()));
    EXPECT_TRUE(f.DateTimeLabel->text().isEmpty());
    EXPECT_EQ(Row(f), (TPageRow{0, TitleWelcome, DescWelcome, false, false, true, Cancel}));

    // Choosing OTP selects the matching entry in the bank list and enables Next.
    Click(f.bank->Button(1)); // OTP
    EXPECT_EQ(f.banks->currentText(), QStringLiteral("OTP   - OTP Bank"));
    EXPECT_TRUE(f.NextButton->isEnabled());
    // The rate types are on screen at once.
    ASSERT_EQ(f.tipus->Count(), 3);
    EXPECT_TRUE(f.tipus->Button(2)->isVisible());
    EXPECT_TRUE(f.tipus->Button(0)->isChecked());
    Shot(f, QStringLiteral("current-0-welcome"));
    // The key of the focused button clicks it.
    f.NextButton->setFocus();
    // A space key on the focused push button activates it, like a click.
    QTest::keyClick(f.NextButton, Qt::Key_Space);
    // The download ran on page 2 with every button off, then the review page came by itself.
    EXPECT_EQ(fSteps.Calls, (QStringList{QStringLiteral("LoadBanks"), QStringLiteral("FetchCurrentRates")}));
    ASSERT_EQ(fSteps.RowsSeen.size(), 1);
    EXPECT_EQ(fSteps.RowsSeen[0], (TPageRow{2, TitleConnect, DescConnect, false, false, false, Cancel}));
    // On the review page Back is off; only Next and Cancel can be used.
    EXPECT_EQ(Row(f), (TPageRow{3, TitleReview, DescReviewCurrent, false, true, true, Cancel}));
    // The three rows come from the fake's three OTP records for source 1.
    EXPECT_EQ(f.ListView->topLevelItemCount(), 3);
    EXPECT_TRUE(f.SettingsInfoLabel->isVisible());
    EXPECT_TRUE(f.cbCreateNonExistsCurrencies->isVisible());
    EXPECT_FALSE(f.DateTimeLabel->text().isEmpty());
    Shot(f, QStringLiteral("current-3-review"));

    Click(f.NextButton);
    ASSERT_EQ(fSteps.RowsSeen.size(), 2);
    EXPECT_EQ(fSteps.RowsSeen[1], (TPageRow{4, TitleStoring, DescStoring, false, false, false, Cancel}));
    // After storing, Next goes off and the Cancel caption changes to Exit.
    EXPECT_EQ(Row(f), (TPageRow{5, TitleFinished, DescFinished, false, false, true, Exit}));
    Shot(f, QStringLiteral("current-5-finished"));
    EXPECT_EQ(fSteps.LastChoices.BankCode, QStringLiteral("OTP"));
    // The first rate type, index 0, is the default and reaches the steps unchanged.
    EXPECT_EQ(fSteps.LastChoices.RateType, 0);

    Click(f.CancelButton);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(MainFormTest, InteractiveHistoryRunPageByPage)
{
    fSteps.ShotPrefix = QStringLiteral("history-");
    TZorvantMainForm &f = Create();
    Show();
    // Choosing the central bank ticks middle-only by itself.
    Click(f.bank->Button(0)); // central bank
    EXPECT_TRUE(f.cbOnlyMiddleExchangeRate->isChecked());
    // Ticking the history box makes Next open page 1, the currency page, instead of starting the
    // download.
    Click(f.cbQueryExchangeHistory);
    Click(f.NextButton);
    EXPECT_EQ(Row(f), (TPageRow{1, TitleHistory, DescHistory, true, true, true, Cancel}));
    // One row for each code that LoadCurrencies returned.
    EXPECT_EQ(f.lvConnectDatabase->topLevelItemCount(), 2);
    Shot(f, QStringLiteral("history-1-currencies"));

    // Back returns to the source page, Next comes again.
    Click(f.BackButton);
    EXPECT_EQ(f.PageIndex(), 0);
    Click(f.NextButton);
    EXPECT_EQ(f.PageIndex(), 1);
    Click(f.NextButton);
    ASSERT_EQ(fSteps.RowsSeen.size(), 1);
    EXPECT_EQ(fSteps.RowsSeen[0], (TPageRow{2, TitleConnect, DescConnect, false, false, false, Cancel}));
    EXPECT_EQ(Row(f), (TPageRow{3, TitleReview, DescReviewHistory, false, true, true, Cancel}));
    // The settings label and the create-missing box are hidden on the history review, unlike the
    // current-rate review.
    EXPECT_FALSE(f.SettingsInfoLabel->isVisible());
    EXPECT_FALSE(f.cbCreateNonExistsCurrencies->isVisible());
    // Two ticked currencies allow cross rates.
    EXPECT_TRUE(f.cbCreateCrossExchanges->isEnabled());
    ASSERT_EQ(f.ListView->topLevelItemCount(), 1);
    EXPECT_EQ(f.ListView->topLevelItem(0)->text(0), QStringLiteral("2026.08.05"));
    Shot(f, QStringLiteral("history-3-review"));

    Click(f.NextButton);
    EXPECT_EQ(fSteps.Calls.last(), QStringLiteral("StoreHistoryRates"));
    EXPECT_EQ(fSteps.RowsSeen[1], (TPageRow{4, TitleStoring, DescStoring, false, false, false, Cancel}));
    EXPECT_EQ(Row(f), (TPageRow{5, TitleFinished, DescFinished, false, false, true, Exit}));
    // Both currencies that were ticked on page 1 reach the storing step.
    EXPECT_EQ(fSteps.LastChoices.Currencies.size(), 2);
}

// A press and release on the button's place in the window that are still waiting in the
// event queue: the web client's wait lets no user input in, so a click made while a
// download or storing step ran is delivered only after the step has returned.
void PostClick(QWidget *button)
{
    // The events are posted to the form's QWindow rather than to the button, so they go through
    // window-level delivery and hit-testing at form coordinates. They stay in the queue until the
    // event loop runs again.
    QWidget *form = button->window();
    const QPointF local = button->mapTo(form, QPointF(button->rect().center()));
    const QPointF global = button->mapToGlobal(QPointF(button->rect().center()));
    // The press carries LeftButton as its button state and the release carries NoButton, matching
    // a real press and release.
    QCoreApplication::postEvent(form->windowHandle(), new QMouseEvent(QEvent::MouseButtonPress, local, global,
                                                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(form->windowHandle(), new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// The second press of a double click, as the window system reports it.
void SecondPressOfDoubleClick(QWidget *button)
{
    // Unlike PostClick, these events are sent straight to the button and handled at once, right
    // after the first click has finished.
    const QPointF local(button->rect().center());
    const QPointF global = button->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
}

TEST_F(MainFormTest, AQuickSecondClickOnNextDoesNotSkipAPage)
{
    // Each case has a trace label, where the first click is made, how the second click comes, the
    // page expected at the end, and how many times current rates may be stored.
    struct TCase
    {
        const char *What;
        bool FromReview;  // the first click on the review page's button, else on the first page's
        bool DoubleClick; // the second click ends a double click, else it waits until the step is over
        int Page;
        int Stores;
    };
    // A second click during the download, or a double click, must stop on the review page with
    // nothing stored. A click during storing must reach the finished page after exactly one store.
    const QList<TCase> cases{
        {"made during the download", false, false, 3, 0},
        {"a double click on the first page", false, true, 3, 0},
        {"made during the storing", true, false, 5, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        fSteps.Calls.clear();
        // The hook is cleared first so a hook from the previous case cannot fire during this
        // case's first download.
        fSteps.AtStepEnd = nullptr;
        TZorvantMainForm &f = Create();
        Show();
        Click(f.bank->Button(1)); // OTP
        if (c.FromReview) {
            Click(f.NextButton);
            ASSERT_EQ(f.PageIndex(), 3);
        }
        if (!c.DoubleClick)
            fSteps.AtStepEnd = [&f] { PostClick(f.NextButton); };
        Click(f.NextButton);
        if (c.DoubleClick)
            SecondPressOfDoubleClick(f.NextButton);
        // Lets the queued press and release be delivered before the page is checked.
        QTest::qWait(50);
        // On failure the message also prints the form's error text, in case the run ended on the
        // error page.
        EXPECT_EQ(f.PageIndex(), c.Page) << f.ErrorText().toStdString();
        EXPECT_EQ(fSteps.Calls.count(QStringLiteral("StoreCurrentRates")), c.Stores);
        // The page's own buttons still take a click.
        if (c.Page == 3) {
            // The hook is removed so this deliberate click does not queue yet another click.
            fSteps.AtStepEnd = nullptr;
            Click(f.NextButton);
            EXPECT_EQ(f.PageIndex(), 5);
        }
        // The form is deleted and the pointer cleared so the next Create does not leave the old
        // form alive.
        delete fForm;
        fForm = nullptr;
    }
}

// A click on the button as a platform plugin reports it: press and release through the
// window system's queue, at the given window-system times (ms).
void WindowSystemClick(QWidget *button, ulong pressTime, ulong releaseTime)
{
    // qt_handleMouseEvent feeds the events into Qt's window-system queue with explicit timestamps.
    // This lets Qt's own double-click detection compare the times of the two presses.
    QWindow *window = button->window()->windowHandle();
    const QPointF local = button->mapTo(button->window(), QPointF(button->rect().center()));
    const QPointF global = button->mapToGlobal(QPointF(button->rect().center()));
    // The press gives LeftButton both as the held buttons and as the button that changed. The
    // release gives NoButton held and LeftButton changed.
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, int(pressTime));
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, int(releaseTime));
}

TEST_F(MainFormTest, APersonsDoubleClickOnNextStopsOnTheReviewPage)
{
    // A person's double click: the second press comes this long after the first, while the
    // fast download has already brought the review page up. Past the interval it is a click.
    const int interval = 400;
    // The global double-click interval is saved here and restored at the end, so later tests see
    // the usual setting.
    const int savedInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval);
    const struct
    {
        int GapMs;
        int Page;
        int Stores;
    } cases[] = {{60, 3, 0}, {120, 3, 0}, {250, 3, 0}, {380, 3, 0}, {600, 5, 1}};
    // Each case starts 10000 ms after the last, so presses from different cases are never close
    // enough to pair as a double click.
    ulong time = 1000000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.GapMs);
        fSteps.Calls.clear();
        TZorvantMainForm &f = Create();
        Show();
        Click(f.bank->Button(0)); // the central bank
        time += 10000;
        // The first release comes a third of the way into the gap; for a 60 ms gap, the press is
        // at time and the release at time+20.
        WindowSystemClick(f.NextButton, time, time + c.GapMs / 3);
        // The fake download runs at once, so the first click alone already brings up the review
        // page.
        ASSERT_EQ(f.PageIndex(), 3);
        WindowSystemClick(f.NextButton, time + c.GapMs, time + c.GapMs + 40);
        EXPECT_EQ(f.PageIndex(), c.Page) << f.ErrorText().toStdString();
        EXPECT_EQ(fSteps.Calls.count(QStringLiteral("StoreCurrentRates")), c.Stores);
        // A deliberate click after the interval still moves on.
        if (c.Page == 3) {
            // This press comes 500 ms after the first one, 100 ms past the interval.
            WindowSystemClick(f.NextButton, time + interval + 100, time + interval + 150);
            EXPECT_EQ(f.PageIndex(), 5);
            EXPECT_EQ(fSteps.Calls.count(QStringLiteral("StoreCurrentRates")), 1);
        }
        delete fForm;
        fForm = nullptr;
    }
    // Later QTest mouse events get timestamps after the ones used here, so none of them pairs with
    // these presses as a double click.
    QTest::lastMouseTimestamp = int(time + 10000);
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(savedInterval);
}

TEST_F(MainFormTest, OpensCentredOnItsScreen)
{
    TZorvantMainForm &f = Create();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QTest::qWait(50);
    const QRect area = f.screen()->availableGeometry();
    const QRect frame = f.frameGeometry();
    // Adding left and right gives twice the centre, which avoids rounding a division. A difference
    // of up to 4 allows the centres to be off by up to 2 px. For example, a frame from 536 to 1063
    // in an area from 0 to 1599 gives 1599 on both sides.
    EXPECT_LE(std::abs((frame.left() + frame.right()) - (area.left() + area.right())), 4)
        << frame.left() << ".." << frame.right() << " in " << area.left() << ".." << area.right();
    EXPECT_LE(std::abs((frame.top() + frame.bottom()) - (area.top() + area.bottom())), 4)
        << frame.top() << ".." << frame.bottom() << " in " << area.top() << ".." << area.bottom();
}

TEST_F(MainFormTest, OpensCentredUnderAVirtualDisplay)
{
    // Without a window manager nothing else places the window.
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The xcb platform replaces the offscreen one for the child run, so the child really runs
    // under the virtual X server.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setProcessEnvironment(env);
    // Merged channels put the child's gtest summary and any error into one output for the failure
    // message.
    run.setProcessChannelMode(QProcess::MergedChannels);
    // -a picks a free display number and -s passes the 1600x1200 screen to the server. timeout
    // kills the child with SIGKILL after 20 s, inside the 30 s wait below. The child is this same
    // test binary, filtered to the centring test.
    run.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1200x24"),
                        QStringLiteral("timeout"), QStringLiteral("-s"), QStringLiteral("KILL"), QStringLiteral("20"),
                        QCoreApplication::applicationFilePath(),
                        QStringLiteral("--gtest_filter=MainFormTest.OpensCentredOnItsScreen")});
    ASSERT_TRUE(run.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    // A zero exit code alone would also come from a filter that matched no test, so the pass line
    // is checked as well.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST_F(MainFormTest, SilentRunsSkipTheReviewAndClose)
{
    struct TCase
    {
        bool History;
        QString Fetch, Store;
    };
    for (const TCase &c : {TCase{false, QStringLiteral("FetchCurrentRates"), QStringLiteral("StoreCurrentRates")},
                           TCase{true, QStringLiteral("FetchHistoryRates"), QStringLiteral("StoreHistoryRates")}}) {
        SCOPED_TRACE(c.History);
        // Startup parameters are cleared only in SetUp, so each loop pass sets the values it
        // depends on again.
        ParamSilent = true;
        ParamBank = 0;
        ParamHistory = c.History;
        fSteps.Calls.clear();
        fSteps.RowsSeen.clear();
        TZorvantMainForm &f = Create();
        // The bank code is chosen at creation in history runs only.
        EXPECT_EQ(f.banks->currentText(), c.History ? QStringLiteral("MNB   - Magyar Nemzeti Bank") : QString());
        QElapsedTimer timer;
        timer.start();
        Show();
        // Activation started the download; the run closes by itself after the finished page.
        while (f.isVisible() && timer.elapsed() < 5000)
            QTest::qWait(20);
        EXPECT_FALSE(f.isVisible());
        EXPECT_GE(timer.elapsed(), f.SilentCloseDelay);
        QStringList expected{QStringLiteral("LoadBanks")};
        if (c.History)
            expected << QStringLiteral("LoadCurrencies");
        expected << c.Fetch << c.Store;
        EXPECT_EQ(fSteps.Calls, expected);
        // Exactly one download row and one storing row: the silent flow never stopped on the
        // review page.
        ASSERT_EQ(fSteps.RowsSeen.size(), 2);
        EXPECT_EQ(fSteps.RowsSeen[0], (TPageRow{2, TitleConnect, DescConnect, false, false, false, Cancel}));
        EXPECT_EQ(fSteps.RowsSeen[1], (TPageRow{4, TitleStoring, DescStoring, false, false, false, Cancel}));
        // In a silent run every button is off even on the finished page, unlike the interactive
        // run where Exit stays on.
        EXPECT_EQ(Row(f), (TPageRow{5, TitleFinished, DescFinished, false, false, false, Exit}));
        EXPECT_EQ(f.ExitCode(), ZorvantExitFinished);
        delete fForm;
        fForm = nullptr;
    }
}

TEST_F(MainFormTest, SilentRunWaitsTheFullDelayBeforeClosing)
{
    ParamSilent = true;
    TZorvantMainForm &f = Create();
    // A long delay shows that the form waits the full 2500 ms. The test allows 2400 to 4000 ms in
    // total.
    f.SilentCloseDelay = 2500;
    QElapsedTimer timer;
    timer.start();
    // std::clock measures the process's CPU time, not wall time; under 1 s of CPU over a wait of
    // about 2.5 s shows the wait does not spin.
    const std::clock_t cpuAtStart = std::clock();
    Show();
    while (f.isVisible() && timer.elapsed() < 6000)
        QTest::qWait(20);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.PageIndex(), 5) << fSteps.Calls.join(QLatin1Char(',')).toStdString();
    EXPECT_GE(timer.elapsed(), 2400);
    EXPECT_LT(timer.elapsed(), 4000);
    // The wait sleeps in the event loop instead of spinning.
    EXPECT_LT(double(std::clock() - cpuAtStart) / CLOCKS_PER_SEC, 1.0);
}

TEST_F(MainFormTest, SilentRunStartsOnItsFirstShowWithoutActivation)
{
    // Under a virtual display without a window manager the window is shown but never activated.
    struct TNoActivation : QObject
    {
        // Returning true for WindowActivate swallows every activation event, so the form is shown
        // but never sees itself activated.
        bool eventFilter(QObject *, QEvent *e) override { return e->type() == QEvent::WindowActivate; }
    } noActivation;
    ParamSilent = true;
    TZorvantMainForm &f = Create();
    f.installEventFilter(&noActivation);
    // Plain show() is used instead of the fixture's Show, which would call activateWindow and wait
    // for activation.
    f.show();
    QElapsedTimer timer;
    timer.start();
    while (f.isVisible() && timer.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.PageIndex(), 5) << fSteps.Calls.join(QLatin1Char(',')).toStdString();
}

TEST_F(MainFormTest, FailuresEndOnTheErrorPageWithNumberedEntries)
{
    // Two fetch errors make the download report failure and send the run to the error page.
    fSteps.FetchErrors = QStringList{QStringLiteral("first failure"), U("második hiba")};
    TZorvantMainForm &f = Create();
    Show();
    Click(f.bank->Button(2)); // ECB
    Click(f.NextButton);
    // On the error page Back and Next are off and Cancel reads Exit.
    EXPECT_EQ(Row(f), (TPageRow{6, TitleError, DescError, false, false, true, Exit}));
    // Each entry gets a numbered header line, then its text, then a line holding a single space,
    // with a newline between lines.
    EXPECT_EQ(f.ErrorText(), U("[Hibaüzenet sorszáma: 1]\nfirst failure\n \n[Hibaüzenet sorszáma: 2]\nmásodik hiba\n "));
    // The review list was filled all the same; Next asked for page 7, which changed nothing.
    EXPECT_EQ(f.ListView->topLevelItemCount(), 1);
    // Nothing was stored after the failed download.
    EXPECT_EQ(fSteps.Calls.last(), QStringLiteral("FetchCurrentRates"));
    Shot(f, QStringLiteral("error-6"));
    Click(f.CancelButton);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(MainFormTest, UnattendedErrorPagePrintsTheEntriesAndCloses)
{
    ParamSilent = true;
    fSteps.BankErrors = QStringList{U("Hiba történt az adatbázishoz való csatlakozás közben!")};
    TZorvantMainForm &f = Create();
    // LoadBanks failed inside the constructor, so the form is already on the error page before it
    // is shown.
    EXPECT_EQ(f.PageIndex(), 6);
    // Standard error is captured from here on, so anything the error page prints becomes visible
    // to the test.
    TStderrCapture capture;
    Show();
    f.SetEndOnErrorPage(true);
    QElapsedTimer timer;
    timer.start();
    while (f.isVisible() && timer.elapsed() < 3000)
        QTest::qWait(20);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Row(f), (TPageRow{6, TitleError, DescError, false, false, true, Exit}));
    // The printed form of an entry ends with a newline after the space line.
    EXPECT_EQ(capture.Text(),
              U("[Hibaüzenet sorszáma: 1]\nHiba történt az adatbázishoz való csatlakozás közben!\n \n"));
    EXPECT_EQ(f.ExitCode(), ZorvantExitErrorPage);
    // No download was started after the failed connection.
    EXPECT_EQ(fSteps.Calls, QStringList{QStringLiteral("LoadBanks")});
}

TEST_F(MainFormTest, StepsThatRaiseFinishTheirPageFirstThenReport)
{
    struct TCase
    {
        bool FetchRaises;
        int PageWhenReported;
    };
    // A raising download still moves on to the review page, a raising storing to the finished page;
    // the error is shown after that.
    for (const TCase &c : {TCase{true, 3}, TCase{false, 5}}) {
        SCOPED_TRACE(c.FetchRaises);
        fSteps.FetchRaises = c.FetchRaises;
        fSteps.StoreRaises = !c.FetchRaises;
        TZorvantMainForm &f = Create();
        Show();
        QStringList reported;
        int pageWhenReported = -1;
        // The hook records each reported message and the page at the moment it is reported. The
        // previous hook is put back after the clicks.
        const TExceptionHook previous = SetOnException([&](const std::exception &e, QObject *) {
            reported << QString::fromUtf8(e.what());
            pageWhenReported = f.PageIndex();
        });
        Click(f.bank->Button(2));
        Click(f.NextButton);
        // When storing is the step that raises, a second Next on the review page is needed to
        // reach it.
        if (!c.FetchRaises)
            Click(f.NextButton);
        SetOnException(previous);
        EXPECT_EQ(reported, QStringList{QStringLiteral("step failed")});
        EXPECT_EQ(pageWhenReported, c.PageWhenReported);
        EXPECT_EQ(f.PageIndex(), c.PageWhenReported);
        // After the report, Cancel is still enabled, so the user can leave the wizard.
        EXPECT_TRUE(f.CancelButton->isEnabled());
        delete fForm;
        fForm = nullptr;
    }
}

TEST_F(MainFormTest, SilentRunWhoseStepRaisedEndsWithTheErrorCode)
{
    // The silent flow moves on and closes on the finished page; the error is printed and the
    // run does not count as finished.
    const TUnattended unattended;
    for (const bool fetchRaises : {true, false}) {
        SCOPED_TRACE(fetchRaises);
        ParamSilent = true;
        fSteps.FetchRaises = fetchRaises;
        fSteps.StoreRaises = !fetchRaises;
        fSteps.Calls.clear();
        TZorvantMainForm &f = Create();
        // The exit code reads finished before anything has run. The failure that follows must
        // change it to the error-page code.
        EXPECT_EQ(f.ExitCode(), ZorvantExitFinished);
        TStderrCapture capture;
        Show();
        QElapsedTimer timer;
        timer.start();
        while (f.isVisible() && timer.elapsed() < 5000)
            QTest::qWait(20);
        EXPECT_FALSE(f.isVisible());
        // The silent run closes on the finished page, page 5, not on the error page.
        EXPECT_EQ(f.PageIndex(), 5);
        EXPECT_TRUE(capture.Text().contains(QStringLiteral("step failed"))) << capture.Text().toStdString();
        EXPECT_EQ(f.ExitCode(), ZorvantExitErrorPage);
        delete fForm;
        fForm = nullptr;
    }
}

TEST_F(MainFormTest, AnErrorWhileShowingTheDownloadStillMovesOn)
{
    // The download returns, but its rates cannot be shown: the page still moves on, and a
    // silent run stores, closes and ends with the error code instead of waiting on page 2.
    const TUnattended unattended;
    ParamSilent = true;
    // With a NaN rate time the rates cannot be shown, while the download step itself reports
    // success.
    fSteps.BadRateTime = true;
    TZorvantMainForm &f = Create();
    TStderrCapture capture;
    Show();
    QElapsedTimer timer;
    timer.start();
    while (f.isVisible() && timer.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.PageIndex(), 5);
    EXPECT_EQ(fSteps.Calls.last(), QStringLiteral("StoreCurrentRates"));
    EXPECT_FALSE(capture.Text().isEmpty());
    EXPECT_EQ(f.ExitCode(), ZorvantExitErrorPage);
}

TEST_F(MainFormTest, HistoryPeriodIsChecked)
{
    const QString today = DateToStr(Date());
    // Date() counts in days, so adding 1 gives tomorrow. The start date jan1 is built from the
    // current year.
    const QString tomorrow = DateToStr(Date() + 1);
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    const QString jan1 = QString::number(year) + QStringLiteral(".01.01");
    struct TCase
    {
        bool Ticked;
        QString From, To;
        QString Message; // empty: accepted
        int Focus;       // 0 list, 1 from, 2 to
    };
    // Each case gives the expected message and which widget gets focus. A later start than end
    // date, as in the last case, is accepted.
    const QList<TCase> cases{
        {false, jan1, today, U("Legalább egy pénznemet ki kell választania!"), 0},
        {true, QStringLiteral("2026.13.01"), today, U("A Lekérdezés kezdőnapja mező érvénytelen dátumot tartalmaz!"), 1},
        {true, jan1, QStringLiteral("2026.02.30"), U("A Lekérdezés zárónapja mező érvénytelen dátumot tartalmaz!"), 2},
        {true, QStringLiteral("2025.12.30"), QStringLiteral("2026.01.05"),
         U("A lekérdezés kezdő és záróéve nem térhet el egymástól!"), 1},
        {true, QStringLiteral("1999.01.01"), QStringLiteral("1999.12.31"),
         U("A Lekérdezés kezdőnapja nem lehet 2000. évinél kisebb!"), 1},
        {true, jan1, tomorrow, U("A lekérdezés kezdő- és végnapja nem lehet a mai napnál későbbi!"), 1},
        {true, today, jan1, QString(), 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE((c.From + QLatin1Char(' ') + c.To).toStdString());
        fSteps.Calls.clear();
        TZorvantMainForm &f = Create();
        Show();
        Click(f.bank->Button(0));
        Click(f.cbQueryExchangeHistory);
        Click(f.NextButton);
        ASSERT_EQ(f.PageIndex(), 1);
        // Unticking every currency leaves none selected for the first case.
        if (!c.Ticked)
            for (int i = 0; i < f.lvConnectDatabase->topLevelItemCount(); ++i)
                f.lvConnectDatabase->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        f.meFromDate->setText(c.From);
        f.meToDate->setText(c.To);
        // Focus is placed on Back first, so the focus check shows that the form itself moved it to
        // the faulty field.
        f.BackButton->setFocus();
        TStderrCapture capture;
        Click(f.NextButton);
        const QString printed = capture.Text();
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(fSteps.Calls.contains(QStringLiteral("FetchHistoryRates")));
        } else {
            EXPECT_EQ(f.PageIndex(), 1);
            EXPECT_TRUE(printed.contains(c.Message)) << printed.toStdString();
            // Indexed by the case's Focus value: 0 the currency list, 1 the start date, 2 the end
            // date.
            QWidget *focus[3] = {f.lvConnectDatabase, f.meFromDate, f.meToDate};
            EXPECT_EQ(QApplication::focusWidget(), focus[c.Focus]);
        }
        delete fForm;
        fForm = nullptr;
    }
}

TEST_F(MainFormTest, SourceChoiceOfTheCommandLine)
{
    struct TCase
    {
        const char *Code;
        int Item;
        QStringList Types;
        bool TypeEnabled, MiddleChecked, MiddleEnabled, HistoryEnabled;
    };
    const QStringList deviza{QStringLiteral("Deviza")};
    const QStringList otp{QStringLiteral("Deviza"), QStringLiteral("Valuta"), QStringLiteral("Csekk")};
    // The obsolete bank codes are clamped to the last item, the ECB.
    const QList<TCase> cases{
        {"MNB", 0, deviza, false, true, false, true},
        {"OTP", 1, otp, true, false, true, false},
        {"EKB", 0, deviza, false, true, false, true},
        {"BB", 2, deviza, false, true, false, true},
        {"CITI", 2, deviza, false, true, false, true},
        {"KHB", 2, deviza, false, true, false, true},
        {"MKB", 2, deviza, false, true, false, true},
        {"", 0, deviza, false, true, false, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Code);
        ParamSilent = true;
        // The command-line code is turned into a source number the same way the startup code does
        // it.
        ParamBank = StartupBankOfCode(QString::fromLatin1(c.Code));
        TZorvantMainForm &f = Create();
        // MNB, EKB and an empty code expect item 0. OTP expects item 1. BB, CITI, KHB and MKB
        // expect item 2.
        EXPECT_EQ(f.bank->ItemIndex(), c.Item);
        EXPECT_EQ(f.tipus->Items(), c.Types);
        EXPECT_EQ(f.tipus->ItemIndex(), 0);
        // Only OTP offers three rate types and an enabled type choice. It also leaves middle-only
        // unchecked but enabled, and turns history off.
        EXPECT_EQ(f.tipus->isEnabled(), c.TypeEnabled);
        EXPECT_EQ(f.cbOnlyMiddleExchangeRate->isChecked(), c.MiddleChecked);
        EXPECT_EQ(f.cbOnlyMiddleExchangeRate->isEnabled(), c.MiddleEnabled);
        EXPECT_EQ(f.cbQueryExchangeHistory->isEnabled(), c.HistoryEnabled);
        EXPECT_FALSE(f.cbQueryExchangeHistory->isChecked());
        // A silent current-rate run chooses no bank code at creation: the bank list comes after the source.
        EXPECT_EQ(f.banks->currentIndex(), -1);
        delete fForm;
        fForm = nullptr;
    }
}

TEST_F(MainFormTest, ChoosingASourceWithoutItsBankCodeKeepsNextOff)
{
    // This bank list has no OTP entry, so choosing the OTP source finds no code of its own.
    fSteps.Banks = QStringList{QStringLiteral("MNB   - Magyar Nemzeti Bank"), QStringLiteral("XYZ   - Other")};
    TZorvantMainForm &f = Create();
    Show();
    Click(f.bank->Button(1)); // OTP: no code of its own
    EXPECT_EQ(f.banks->currentIndex(), -1);
    EXPECT_FALSE(f.NextButton->isEnabled());
    EXPECT_FALSE(f.cbQueryExchangeHistory->isEnabled());
    f.banks->setFocus();
    // A letter key in the list jumps to the entry starting with M.
    QTest::keyClick(f.banks, Qt::Key_M);
    EXPECT_GE(f.banks->currentIndex(), 0);
    // The activated signal is emitted by hand, so the form handles the key choice as a user's
    // choice whether or not the key emitted it.
    emit f.banks->activated(f.banks->currentIndex());
    EXPECT_TRUE(f.NextButton->isEnabled());
}

TEST_F(MainFormTest, ReviewTicksAreRestoredAndSaved)
{
    {
        // The store is destroyed at the end of this block, before the form reads the same ini
        // file.
        TReviewTickStore store(IniFile(), nullptr);
        // Ticks are saved under source 1: USD ticked, EUR unticked, and CHF ticked although the
        // fake never returns CHF.
        store.Save(1, {TReviewRow{QStringLiteral("USD"), {}, true}, TReviewRow{QStringLiteral("EUR"), {}, false},
                       TReviewRow{QStringLiteral("CHF"), {}, true}});
    }
    TZorvantMainForm &f = Create();
    Show();
    Click(f.bank->Button(1));
    Click(f.NextButton);
    ASSERT_EQ(f.PageIndex(), 3);
    ASSERT_EQ(f.ListView->topLevelItemCount(), 3);
    EXPECT_EQ(f.ListView->topLevelItem(0)->checkState(0), Qt::Checked);   // USD
    EXPECT_EQ(f.ListView->topLevelItem(1)->checkState(0), Qt::Unchecked); // EUR
    // GBP has no saved tick, so it starts unticked.
    EXPECT_EQ(f.ListView->topLevelItem(2)->checkState(0), Qt::Unchecked); // GBP, new
    f.ListView->topLevelItem(2)->setCheckState(0, Qt::Checked);
    Click(f.NextButton);
    // The ticks reach the storing step in list order, including the GBP tick set by hand.
    EXPECT_EQ(fSteps.LastChoices.ReviewTicks, (QList<bool>{true, false, true}));

    QList<TReviewRow> rows{TReviewRow{QStringLiteral("GBP"), {}, false}, TReviewRow{QStringLiteral("CHF"), {}, true}};
    // Saving on the review page replaced the stored rows with the three shown. GBP now comes back
    // ticked and CHF, which was dropped, comes back unticked.
    TReviewTickStore(IniFile(), nullptr).Restore(1, rows);
    EXPECT_TRUE(rows[0].Ticked);
    EXPECT_FALSE(rows[1].Ticked); // no longer in the list: erased
}

TEST_F(MainFormTest, StaleRatesAreWarnedOnTheReviewPage)
{
    fSteps.RatesCurrent = false;
    TZorvantMainForm &f = Create();
    Show();
    // With the ECB chosen, the fake still marks the rates as not current.
    Click(f.bank->Button(2));
    TStderrCapture capture;
    Click(f.NextButton);
    EXPECT_EQ(f.PageIndex(), 3);
    // The warning is printed to standard error, and the run still stops on the review page.
    EXPECT_TRUE(capture.Text().contains(QString::fromUtf8(ReviewStaleRateWarningText)));
}

TEST_F(MainFormTest, ProxyComesFromItsOwnSection)
{
    // Lines end in CRLF. A ProxyServer key outside the proxy section is not read.
    WriteFileBytes(IniFile(), "[Other]\r\nProxyServer=wrong\r\n");
    EXPECT_TRUE(ReadZorvantProxy(IniFile()).Server.isEmpty());
    WriteFileBytes(IniFile(), "[Proxy Settings]\r\nBasicAuthentication=1\r\nProxyServer=proxy.local\r\n"
                              "ProxyPort=3128\r\nProxyUsername=u\r\nProxyPassword=p\r\n");
    const TZorvantProxy proxy = ReadZorvantProxy(IniFile());
    EXPECT_TRUE(proxy.BasicAuthentication);
    EXPECT_EQ(proxy.Server, QStringLiteral("proxy.local"));
    EXPECT_EQ(proxy.Port, 3128);
    EXPECT_EQ(proxy.User, QStringLiteral("u"));
    Create();
    // The proxy is already in the choices that LoadBanks received during Create.
    EXPECT_EQ(fSteps.LastChoices.Proxy.Server, QStringLiteral("proxy.local"));
}

TEST_F(MainFormTest, SilentOTPRunKeepsItsRateTypeAndMiddleOnly)
{
    ParamSilent = true;
    ParamBank = StartupBankOfCode(QStringLiteral("OTP"));
    ParamRateType = 2;
    ParamMiddle = true;
    TZorvantMainForm &f = Create();
    // A silent OTP run keeps the rate type and middle-only flag from the command line, although
    // OTP leaves middle-only unchecked by default.
    EXPECT_EQ(f.tipus->ItemIndex(), 2);
    EXPECT_TRUE(f.cbOnlyMiddleExchangeRate->isChecked());
    EXPECT_EQ(f.RunChoices().RateType, 2);
    EXPECT_TRUE(f.RunChoices().MiddleOnly);
}

TEST_F(MainFormTest, SilentHistoryRunWithoutItsBankCodeStoresUnderTheSourceCode)
{
    ParamSilent = true;
    ParamHistory = true;
    ParamBank = StartupBankOfCode(QStringLiteral("MKB")); // clamped to the ECB
    TZorvantMainForm &f = Create();
    // The bank list stays unselected at creation, yet the silent run's choices fall back to the
    // source's own code.
    EXPECT_EQ(f.banks->currentIndex(), -1);
    EXPECT_EQ(f.RunChoices().BankCode, QStringLiteral("EKB"));
    // An interactive run keeps the chosen list item only.
    ParamSilent = false;
    // RunChoices reads ParamSilent each time it is called, so turning it off drops the fallback
    // and leaves the code empty.
    EXPECT_TRUE(f.RunChoices().BankCode.isEmpty());
}
