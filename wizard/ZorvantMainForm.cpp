/*
 * Runs the exchange-rate wizard: a fixed-size window whose seven stacked pages are switched by
 * ShowPage, with Back, Next and Cancel buttons below a header. Every page change goes through
 * NotebookPageChanged to SetUpPage. On the download and store pages, SetUpPage calls the
 * IZorvantSteps object with a fresh RunChoices snapshot of the controls and the shared fRates,
 * fills the review list, and moves on at once with NextButtonClick, so a whole run nests inside
 * one page change. Step errors are numbered into the error memo by AddError and switch to the
 * error page. An application-wide event filter drops input to this window while a step page is
 * being set up. FormCreate must run before the window is activated, because FormActivate starts a
 * silent run.
 */
#include "wizard/ZorvantMainForm.h"

#include "foundation/ui/QzDialogs.h"
#include "foundation/ui/qzComboBox.h"
#include "foundation/w32Utils.h"
#include "platform/gui/guiApplication.h"
#include "platform/ini/iniFile.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStopRequest.h"
#include "wizard/ZorvantParams.h"
#include "wizard/ZorvantSources.h"
#include "wizard/ZorvantStartup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleHints>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

namespace {
// Used as both the window title and the application display name in FormCreate.
const char *const FormCaption = "Quenlor devolan 2026 v21.80 ";
// Shared by the step line on the history page and the first step line of the store page, which is
// built empty and filled with this text in FormCreate.
const char *const DatabaseStepText = "Csatlakozás a Quenlor Ügyviteli Rendszer 2026 adatbázisához...";

struct TPageTexts
{
    const char *Title;
    const char *Description;
};

// The literals in this source are UTF-8, so every visible text goes through here to keep its
// accented characters.
QString Text(const char *utf8) { return QString::fromUtf8(utf8); }

// All controls except the radio buttons are placed by absolute geometry inside the fixed-size
// form, so moving one means changing its numbers here.
void Place(QWidget *w, int x, int y, int width, int height) { w->setGeometry(x, y, width, height); }

// A wrapping label is aligned to its top-left, so its first line starts at the top of its box
// instead of being centred vertically.
QLabel *NewLabel(QWidget *parent, const QString &text, int x, int y, int width, int height, bool wrap = false)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(wrap);
    if (wrap)
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(label, x, y, width, height);
    return label;
}

// Check boxes get a fixed height of 20 px, so callers pass only the position and the width.
QCheckBox *NewCheckBox(QWidget *parent, const char *text, int x, int y, int width)
{
    auto *box = new QCheckBox(Text(text), parent);
    Place(box, x, y, width, 20);
    return box;
}

void SetBold(QLabel *label, bool bold)
{
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
}

// The two images of the step lines: 0 a step running, 1 a step done.
QPixmap StepImage(int index)
{
    // 16 by 16 pixels, the size of the image labels made by the stepLine lambda in BuildControls.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Index 0 draws a blue arrow (step running); any other index draws a green check mark (step
    // done).
    if (index == 0) {
        p.setBrush(QColor(0, 90, 200));
        p.setPen(Qt::NoPen);
        const QPointF arrow[3] = {{4, 2}, {13, 8}, {4, 14}};
        p.drawPolygon(arrow, 3);
    } else {
        p.setPen(QPen(QColor(0, 140, 0), 2.5));
        p.drawLine(QPointF(3, 8), QPointF(7, 12));
        p.drawLine(QPointF(7, 12), QPointF(13, 3));
    }
    return pixmap;
}
} // namespace

// ---- radio group -----------------------------------------------------------------

TZorvantRadioGroup::TZorvantRadioGroup(const QString &caption, int columns, QWidget *parent)
    : QGroupBox(caption, parent), fColumns(columns), fGroup(new QButtonGroup(this))
{
    fGroup->setExclusive(true);
    // The grid layout is owned by the box and reached later through layout(); the buttons in it
    // are rebuilt by Rebuild on every SetItems.
    new QGridLayout(this);
    layout()->setContentsMargins(8, 2, 8, 2);
    static_cast<QGridLayout *>(layout())->setVerticalSpacing(0);
    // Button ids are item indexes (see Rebuild), so id maps straight to fItemIndex. A click on the
    // item that is already chosen emits nothing, and the change runs inside GuardEvent, like every
    // handler of the form.
    connect(fGroup, &QButtonGroup::idClicked, this, [this](int id) {
        GuardEvent([&] {
            if (id == fItemIndex)
                return;
            fItemIndex = id;
            emit Click();
        }, this);
    });
}

// Resets the choice to -1 without emitting Click, so no button is checked after new items arrive.
void TZorvantRadioGroup::SetItems(const QStringList &items)
{
    fItems = items;
    fItemIndex = -1;
    Rebuild();
}

void TZorvantRadioGroup::Rebuild()
{
    // Each old button is taken out of the button group before it is deleted.
    for (QRadioButton *b : fButtons) {
        fGroup->removeButton(b);
        delete b;
    }
    fButtons.clear();
    auto *grid = static_cast<QGridLayout *>(layout());
    // Items fill the grid column by column. For example, 5 items in 2 columns give 3 rows, so item
    // 3 goes to row 0, column 1. With no items, rows is 0, and the guards below avoid a modulo by
    // zero.
    const int rows = (int(fItems.size()) + fColumns - 1) / fColumns;
    for (int i = 0; i < fItems.size(); ++i) {
        auto *b = new QRadioButton(fItems[i], this);
        fGroup->addButton(b, i);
        grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        b->show(); // at once, not when the layout gets round to it
        fButtons << b;
    }
}

void TZorvantRadioGroup::SetItemIndex(int index)
{
    // Clamps the index to -1 up to the last item. With 5 items, 7 becomes 4; with no items, any
    // index becomes -1.
    index = qBound(-1, index, int(fItems.size()) - 1);
    if (index == fItemIndex)
        return;
    fItemIndex = index;
    // An exclusive group does not let the checked button be unchecked, so exclusivity is lifted
    // while the buttons are set. This lets -1 leave every button unchecked.
    fGroup->setExclusive(false);
    for (int i = 0; i < fButtons.size(); ++i)
        fButtons[i]->setChecked(i == index);
    fGroup->setExclusive(true);
    // A programmatic change emits Click, just as a user click does, so bankClick also runs when
    // FormCreate sets the bank.
    emit Click();
}

QRadioButton *TZorvantRadioGroup::Button(int index) const
{
    // Returns null for an index outside the buttons, including -1.
    return index >= 0 && index < fButtons.size() ? fButtons[index] : nullptr;
}

// ---- settings --------------------------------------------------------------------

TZorvantProxy ReadZorvantProxy(const QString &iniFileName)
{
    TZorvantProxy proxy;
    try {
        // A missing Proxy Settings section returns the default-constructed proxy. Each key falls
        // back to its default: false, empty text or port 0.
        const TIniFile ini(iniFileName);
        const QString section = QStringLiteral("Proxy Settings");
        if (!ini.SectionExists(section))
            return proxy;
        proxy.BasicAuthentication = ini.ReadBool(section, QStringLiteral("BasicAuthentication"), false);
        proxy.Server = ini.ReadString(section, QStringLiteral("ProxyServer"), QString());
        proxy.Port = ini.ReadInteger(section, QStringLiteral("ProxyPort"), 0);
        proxy.User = ini.ReadString(section, QStringLiteral("ProxyUsername"), QString());
        proxy.Password = ini.ReadString(section, QStringLiteral("ProxyPassword"), QString());
    } catch (const std::exception &) {
        // An unreadable file leaves the proxy unset.
        return TZorvantProxy();
    }
    return proxy;
}

// ---- the form ----------------------------------------------------------------------

TZorvantMainForm::TZorvantMainForm(IZorvantSteps &steps, const QString &iniFileName, QWidget *owner)
    : TqzForm(owner), fSteps(steps), fIniFileName(iniFileName),
      fTickStore(iniFileName, [this](const QString &text) { ShowMessage(text, true); })
{
    // Builds the widgets here, while FormCreate fills them. Installing the filter on the
    // application lets eventFilter see input before it reaches any widget; IsOwnInput then narrows
    // it to this window.
    BuildControls();
    // Input reaches the window's widgets through the application; see eventFilter.
    QApplication::instance()->installEventFilter(this);
}

TZorvantMainForm::~TZorvantMainForm() = default;

void TZorvantMainForm::BuildControls()
{
    // The window has a fixed size of 528 by 419, and every coordinate below is absolute within it.
    setFixedSize(528, 419);
    setBorderIcons(0);
    Position = poScreenCenter;

    HeaderPanel = new QFrame(this);
    Place(HeaderPanel, 0, 0, 528, 57);
    HeaderPanel->setAutoFillBackground(true);
    QPalette pal = HeaderPanel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    HeaderPanel->setPalette(pal);
    HeaderImage = NewLabel(HeaderPanel, QString(), 10, 12, 32, 32);
    HeaderImage->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    TitleLabel = NewLabel(HeaderPanel, QString(), 52, 5, 470, 17);
    SetBold(TitleLabel, true);
    DescriptionLabel = NewLabel(HeaderPanel, QString(), 64, 22, 458, 34, true);
    auto *headerLine = new QFrame(this);
    headerLine->setFrameShape(QFrame::HLine);
    headerLine->setFrameShadow(QFrame::Sunken);
    Place(headerLine, 0, 57, 528, 2);

    Notebook = new QStackedWidget(this);
    Place(Notebook, 0, 59, 528, 310);
    // The order in which pages are added defines their indexes, which must match the pg constants
    // from pgWelcome (0) to pgErrorFinish (6).
    QWidget *pages[7];
    for (QWidget *&page : pages) {
        page = new QWidget(Notebook);
        Notebook->addWidget(page);
    }

    // page 0: source, type, options, bank code
    {
        QWidget *p = pages[pgWelcome];
        WarningLabel = NewLabel(p, Text("Kérem, a lekérdezés indítása előtt ellenőrizze a számitógép dátumát!"),
                                10, 4, 508, 17);
        QPalette red = WarningLabel->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        WarningLabel->setPalette(red);
        bank = new TZorvantRadioGroup(Text("Bank választás"), 2, p);
        Place(bank, 8, 22, 512, 62);
        tipus = new TZorvantRadioGroup(Text("Árfolyam-típus"), 1, p);
        Place(tipus, 8, 86, 200, 84);
        cbOnlyMiddleExchangeRate = NewCheckBox(p, "Csak a középárfolyam használata", 218, 92, 300);
        cbQueryExchangeHistory = NewCheckBox(p, "Visszamenőleges lekérdezés", 218, 114, 300);
        BanksLabel = NewLabel(p, Text("Bank kódja a Quenlor rendszerében"), 218, 134, 300, 16);
        banks = new TqzComboBox(p);
        Place(banks, 218, 150, 300, 22);
        datum = new TZorvantRadioGroup(Text("Dátum képzés"), 1, p);
        Place(datum, 8, 172, 512, 132);
        // The five date-shift items run from T-2 to T+2. Their index reaches the steps as
        // DateShiftItem.
        datum->SetItems({Text("T-2 nap (banki árfolyamnapot megelőző nap előtti nap)"),
                         Text("T-1 nap (banki árfolyamnapot megelőző nap)"),
                         Text("T (banki árfolyamnappal egyező nap)"),
                         Text("T+1 nap (banki árfolyamnapot követő nap)"),
                         Text("T+2 nap (banki árfolyamnapot követő nap utáni nap)")});
        // Item 2 (T) is the default.
        datum->SetItemIndex(2);
    }
    // Each call adds an image label and a text label to the two lists, so entry i of both lists is
    // step line i. StepLine relies on this when it indexes them.
    auto stepLine = [](QWidget *p, int y, const QString &text, QList<QLabel *> &images, QList<QLabel *> &labels) {
        images << NewLabel(p, QString(), 24, y + 1, 16, 16);
        labels << NewLabel(p, text, 48, y, 460, 18);
    };
    // page 1: currencies and period of a history query
    {
        QWidget *p = pages[pgHistorySettings];
        QList<QLabel *> images, labels;
        stepLine(p, 10, Text(DatabaseStepText), images, labels);
        stepLine(p, 32, Text("Csatlakozás a kiválasztott bank szerveréhez, alapadatok letöltése..."), images, labels);
        // The first line belongs to the database connection and the second to the bank server;
        // StepLine reaches only the first pair through StepConnectDatabase.
        ConnectDatabaseImage = images[0];
        ConnectDatabaseLabel = labels[0];
        Image1 = images[1];
        Label1 = labels[1];
        lvConnectDatabase = new QTreeWidget(p);
        lvConnectDatabase->setHeaderLabels({Text("Pénznem")});
        lvConnectDatabase->setColumnWidth(0, 75);
        lvConnectDatabase->setRootIsDecorated(false);
        Place(lvConnectDatabase, 24, 60, 160, 240);
        FromDateLabel = NewLabel(p, Text("Lekérdezés kezdőnapja"), 210, 64, 200, 16);
        meFromDate = new QLineEdit(p);
        // Eight required digits with dots between, with _ shown for blanks. text() returns the
        // dots, in the yyyy.MM.dd form that CheckQuerySettings parses.
        meFromDate->setInputMask(QStringLiteral("9999.99.99;_"));
        Place(meFromDate, 210, 82, 100, 22);
        ToDateLabel = NewLabel(p, Text("Lekérdezés zárónapja"), 210, 114, 200, 16);
        meToDate = new QLineEdit(p);
        meToDate->setInputMask(QStringLiteral("9999.99.99;_"));
        Place(meToDate, 210, 132, 100, 22);
    }
    // page 2: download
    {
        QWidget *p = pages[pgConnect];
        const char *texts[5] = {"Csatlakozás a bank szerveréhez...",
                                "Árfolyaminformációkat tartalmazó oldal letöltése...",
                                "Árfolyaminformációkat tartalmazó oldal elemzése....",
                                "Árfolyam-táblázat létrehozása a Quenlor Ügyviteli Rendszer számára...",
                                "Bank szerverével létrehozott kapcsolat bontása..."};
        // The five lines sit 30 px apart, from y 24 to 144, above the progress bars at 190 and
        // 212.
        for (int i = 0; i < 5; ++i)
            stepLine(p, 24 + 30 * i, Text(texts[i]), ProcessImages, ProcessLabels);
        ProgressBar1 = new QProgressBar(p);
        Place(ProgressBar1, 48, 190, 460, 16);
        ProgressBar1->hide();
        ProgressBar2 = new QProgressBar(p);
        Place(ProgressBar2, 48, 212, 460, 16);
        ProgressBar2->hide();
    }
    // page 3: review
    {
        QWidget *p = pages[pgSettings];
        SettingsInfoLabel = NewLabel(
            p,
            Text("A pénznem előtti jelölőnégyzet segítségével kiválaszthatja, mely árfolyamokat kivánja importálni. "
                 "A program ezt a beállítást tárolja, a későbbiekben csak a változtatásokat kell majd átvezetnie."),
            10, 2, 508, 46, true);
        DateTimeLabel = NewLabel(p, QString(), 10, 48, 508, 16);
        ListView = new QTreeWidget(p);
        ListView->setRootIsDecorated(false);
        Place(ListView, 8, 66, 512, 176);
        cbCreateNonExistsCurrencies = NewCheckBox(p, "Nemlétező devizanemek automatikus létrehozása", 8, 244, 512);
        cbCreateReversedExchanges = NewCheckBox(p, "Fordított árfolyamok létrehozása", 8, 264, 512);
        cbCreateCrossExchanges =
            NewCheckBox(p, "Keresztárfolyamok létrehozása (nem forint könyvvezetésű cégek esetén)", 8, 284, 512);
    }
    // page 4: storing
    {
        QWidget *p = pages[pgDatabaseInsert];
        // The first text is left empty here and set to DatabaseStepText in FormCreate.
        const char *texts[5] = {"", "Devizanemek ellenőrzése...", "Nemlétező devizanemek létrehozása...",
                                "Kiválasztott árfolyamok létrehozása...", "Adatbáziskapcsolat megszüntetése..."};
        for (int i = 0; i < 5; ++i)
            stepLine(p, 24 + 30 * i, Text(texts[i]), DatabaseImages, DatabaseLabels);
        pbDatabaseInsert = new QProgressBar(p);
        Place(pbDatabaseInsert, 48, 190, 460, 16);
        pbDatabaseInsert->hide();
    }
    // page 5: finished
    {
        QWidget *p = pages[pgFinished];
        ProgramNameLabel = NewLabel(p, QString(), 24, 24, 480, 18);
        SetBold(ProgramNameLabel, true);
        FinishedLabel = NewLabel(p, Text("A kilépéshez kattintson a Kilépés gombra."), 24, 56, 480, 18);
    }
    // page 6: errors
    {
        QWidget *p = pages[pgErrorFinish];
        ErrorMemo = new QPlainTextEdit(p);
        ErrorMemo->setReadOnly(true);
        ErrorMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Place(ErrorMemo, 8, 6, 512, 298);
    }

    auto *bottomLine = new QFrame(this);
    bottomLine->setFrameShape(QFrame::HLine);
    bottomLine->setFrameShadow(QFrame::Sunken);
    Place(bottomLine, 0, 370, 528, 2);
    BackButton = new QPushButton(Text("< Vissza"), this);
    Place(BackButton, 256, 382, 84, 26);
    NextButton = new QPushButton(Text("Tovább >"), this);
    Place(NextButton, 340, 382, 84, 26);
    CancelButton = new QPushButton(Text("Mégsem"), this);
    Place(CancelButton, 434, 382, 84, 26);

    // Every control signal is handled inside GuardEvent.
    connect(bank, &TZorvantRadioGroup::Click, this, [this] { GuardEvent([this] { bankClick(); }, this); });
    // activated fires only on a user choice, not on setCurrentIndex, so choosing a bank
    // programmatically does not reach banksSelect.
    connect(banks, qOverload<int>(&QComboBox::activated), this,
            [this](int) { GuardEvent([this] { banksSelect(); }, this); });
    // Page setup is driven by this signal. The connection is direct, so ShowPage runs the new
    // page's setup before it returns. Setting the index that is already current emits nothing.
    connect(Notebook, &QStackedWidget::currentChanged, this,
            [this](int) { GuardEvent([this] { NotebookPageChanged(); }, this); });
    connect(NextButton, &QPushButton::clicked, this, [this] { GuardEvent([this] { NextButtonClick(); }, this); });
    connect(BackButton, &QPushButton::clicked, this, [this] { GuardEvent([this] { BackButtonClick(); }, this); });
    connect(CancelButton, &QPushButton::clicked, this,
            [this] { GuardEvent([this] { CancelButtonClick(); }, this); });
}

void TZorvantMainForm::FormCreate()
{
    // Lets the first activation or show start a silent run (see FormActivate).
    FirstActivate = true;
    fRates.RatesCurrent = true;
    QStringList sourceItems;
    // The sources are listed in list-item order. Source() maps the chosen item back to a source
    // number through the same ZorvantSourceOfListItem.
    for (int item = 0; item < ZorvantSourceListItemCount; ++item)
        sourceItems << ZorvantSource(ZorvantSourceOfListItem(item)).ListItem;
    bank->SetItems(sourceItems);

    fProxy = ReadZorvantProxy(fIniFileName);

    cbQueryExchangeHistory->setVisible(true);
    // The rate types stay empty until bankClick fills them for a source.
    tipus->ClearItems();

    setWindowTitle(Text(FormCaption));
    QApplication::setApplicationDisplayName(Text(FormCaption));
    ProgramNameLabel->setText(Text("Quenlor Devolan 2026 - verziószám: 21.80"));
    DatabaseLabels[0]->setText(Text(DatabaseStepText));
    ConnectDatabaseLabel->setText(Text(DatabaseStepText));

    if (ParamSilent) {
        // SetItemIndex emits Click, so bankClick runs here already and fills the rate types before
        // ParamRateType is applied.
        bank->SetItemIndex(ParamBank);
        tipus->SetItemIndex(ParamRateType);
        cbOnlyMiddleExchangeRate->setChecked(ParamMiddle);
        cbCreateNonExistsCurrencies->setChecked(ParamCreateCurrency);
        cbCreateReversedExchanges->setChecked(ParamReversed);
        if (ParamHistory) {
            cbQueryExchangeHistory->setChecked(true);
            // These dates are set again below for every run.
            meFromDate->setText(QStringLiteral("2026.01.01"));
            meToDate->setText(DateToStr(Date()));
        }
    }

    // The stack's first page is already current, so ShowPage emits no change here, and the welcome
    // page is set up by the explicit call that follows.
    ShowPage(pgWelcome);
    NotebookPageChanged();
    bankClick();
    // bankClick has reset the rate type and the middle-only box: a silent run keeps
    // /ct and /middle wherever its source offers the choice (the OTP).
    if (ParamSilent) {
        if (tipus->isEnabled())
            tipus->SetItemIndex(ParamRateType);
        if (cbOnlyMiddleExchangeRate->isEnabled())
            cbOnlyMiddleExchangeRate->setChecked(ParamMiddle);
    }

    // The error list is emptied before LoadBanks, whose errors go into it and bring up the error
    // page. A nonzero fErrorCount then keeps FormActivate from starting a silent run.
    ErrorMemo->clear();
    fErrorCount = 0;

    meFromDate->setText(QStringLiteral("2026.01.01"));
    meToDate->setText(DateToStr(Date()));

    DateTimeLabel->clear();
    // The cross-rate box starts from the parameters; the review page may disable it later.
    cbCreateCrossExchanges->setEnabled(ParamCrossEnabled);
    cbCreateCrossExchanges->setChecked(ParamCross);

    // Fills the bank code list with no entry current. The bankClick above ran with an empty list
    // and so selected nothing; a later source click or bank choice enables Next.
    LoadBanks();

    // A history parameter chooses the bank code entry for source 0 (MNB) or 1 (OTP) and loads the
    // currency list at once, since a silent run never sets up the history page.
    if (ParamHistory) {
        QStringList items;
        for (int i = 0; i < banks->count(); ++i)
            items << banks->itemText(i);
        if (Source() == 0)
            banks->setCurrentIndex(IndexOfPrefixed(items, QStringLiteral("MNB")));
        else if (Source() == 1)
            banks->setCurrentIndex(IndexOfPrefixed(items, QStringLiteral("OTP")));
        LoadCurrencies();
    }
}

// Built on the source radio group's chosen item. bankClick tests the result for a negative value
// before using it as a row index.
int TZorvantMainForm::Source() const { return ZorvantSourceOfListItem(bank->ItemIndex()); }

int TZorvantMainForm::PageIndex() const { return Notebook->currentIndex(); }

int TZorvantMainForm::ExitCode() const
{
    // An exception from a step counts as an error exit even when the wizard has moved past the
    // error page.
    return PageIndex() == pgErrorFinish || fStepRaised ? ZorvantExitErrorPage : ZorvantExitFinished;
}

// An out-of-range page is ignored, so Back from page 0 (index -1) and Next from the error page
// (index 7) do nothing.
void TZorvantMainForm::ShowPage(int page)
{
    // After a stop request no page, and so no step, follows: the program ends.
    if (page < 0 || page >= Notebook->count() || StopRequested())
        return;
    Notebook->setCurrentIndex(page);
}

// Next needs both a source and a bank code entry. SetUpPage sets Next again for each page it
// enters.
void TZorvantMainForm::UpdateNextButton() { NextButton->setEnabled(bank->ItemIndex() >= 0 && banks->currentIndex() >= 0); }

void TZorvantMainForm::bankClick()
{
    // Holds one row per source number, in source order. Message marks a source that is refused
    // with an error box. History is -1 to keep the user's box, 0 to clear it, or 1 to check it.
    struct TSourceBoxes
    {
        const char *Message;
        QStringList Types;
        int Type;
        bool TypeEnabled;
        bool MiddleChecked, MiddleEnabled;
        int History; // -1 unchanged, 0 cleared, 1 checked
        bool HistoryEnabled;
    };
    const int source = Source();
    if (source >= 0) {
        static const QStringList deviza{QStringLiteral("Deviza")};
        const TSourceBoxes rows[ZorvantSourceCount] = {
            {nullptr, deviza, 0, false, true, false, -1, true},
            {nullptr, {Text("Deviza"), Text("Valuta"), Text("Csekk")}, 0, true, false, true, 0, false},
            {nullptr,
             {Text("Deviza"), Text("Valuta és csekk"), Text("Számlakonverziós"), Text("Bankkártya")},
             0, true, false, true, 0, false},
            {"A Citibank lekérdezés jelenleg újrafejlesztés alatt áll!", {Text("Deviza"), Text("Valuta")}, 0, true,
             false, false, 0, false},
            {"A Kereskedelmi és HitelBank (KHB) lekérdezés jelenleg újrafejlesztés alatt áll!",
             {Text("Valuta"), Text("Deviza I."), Text("Deviza II.")}, 0, true, false, true, 0, false},
            {"A Magyar Külkereskedelmi Bank (MKB) lekérdezés jelenleg újrafejlesztés alatt áll!",
             {Text("Kereskedelmi (csak deviza)"), Text("Pénztári (valuta)"), Text("Pénztári (deviza)"),
              Text("Exclusive (csak deviza)")},
             0, true, false, true, -1, true},
            {"A CIB lekérdezés jelenleg újrafejlesztés alatt áll!",
             {Text("Deviza kereskedelmi árfolyamok"), Text("Deviza árfolyamok"), Text("Valuta árfolyamok")}, 1, true,
             false, true, -1, true},
            {"A Sopron Bank lekérdezés jelenleg fejlesztés alatt áll!", {}, 0, true, false, true, -1, true},
            {nullptr, deviza, 0, false, true, false, -1, true},
        };
        // Rows 0 and 8 are the same: one fixed Deviza type, middle rate only, and the history box
        // left free.
        const TSourceBoxes &row = rows[source];
        if (row.Message) {
            // SetItemIndex(-1) emits Click, so bankClick runs again inside this call with no
            // source and only updates Next. This call then goes on to apply the refused source's
            // row to the boxes.
            bank->SetItemIndex(-1);
            MessageDlgQz(Text(row.Message), mtError, MsgDlgButtons({mbOK}), 0);
        }
        tipus->SetItems(row.Types);
        tipus->SetItemIndex(row.Type);
        tipus->setEnabled(row.TypeEnabled);
        cbOnlyMiddleExchangeRate->setChecked(row.MiddleChecked);
        cbOnlyMiddleExchangeRate->setEnabled(row.MiddleEnabled);
        if (row.History >= 0)
            cbQueryExchangeHistory->setChecked(row.History == 1);
        cbQueryExchangeHistory->setEnabled(row.HistoryEnabled);
        QStringList items;
        for (int i = 0; i < banks->count(); ++i)
            items << banks->itemText(i);
        // Chooses the bank code entry found for the source's code among the entries' texts.
        banks->setCurrentIndex(IndexOfPrefixed(items, ZorvantSource(source).Code));
    }
    UpdateNextButton();
}

void TZorvantMainForm::banksSelect() { UpdateNextButton(); }

void TZorvantMainForm::AddError(const QString &text)
{
    // Each entry is a numbered header line, the text, and a line holding one space, so entries
    // stay apart in the memo and in the text printed by EndUnattendedOnErrorPage.
    ++fErrorCount;
    ErrorMemo->appendPlainText(QStringLiteral("[Hibaüzenet sorszáma: ") + QString::number(fErrorCount)
                               + QLatin1Char(']'));
    ErrorMemo->appendPlainText(text);
    ErrorMemo->appendPlainText(QStringLiteral(" "));
}

QString TZorvantMainForm::ErrorText() const { return ErrorMemo->toPlainText(); }

void TZorvantMainForm::ReportStepErrors(const TZorvantStepResult &result)
{
    // An empty error list leaves the page alone; any error moves the wizard to the error page
    // (unless a stop was requested; see ShowPage).
    if (result.Errors.isEmpty())
        return;
    for (const QString &text : result.Errors)
        AddError(text);
    ShowPage(pgErrorFinish);
}

// Builds a fresh snapshot of the controls and parameters for each step call, so a step sees the
// controls as they are at that moment.
TZorvantRunChoices TZorvantMainForm::RunChoices() const
{
    TZorvantRunChoices c;
    c.Login = {ParamServer, ParamDatabase, ParamUser, ParamPassword};
    c.Proxy = fProxy;
    c.Silent = ParamSilent;
    c.SourceListItem = bank->ItemIndex();
    c.Source = Source();
    c.RateType = tipus->ItemIndex();
    c.MiddleOnly = cbOnlyMiddleExchangeRate->isChecked();
    c.History = cbQueryExchangeHistory->isChecked();
    c.CreateCurrencies = cbCreateNonExistsCurrencies->isChecked();
    c.CreateReversed = cbCreateReversedExchanges->isChecked();
    c.CreateCross = cbCreateCrossExchanges->isChecked();
    c.DateShiftItem = datum->ItemIndex();
    c.BankText = banks->currentText();
    // The bank code is the first five characters of the entry, trimmed: for example, "OTP  - ..."
    // gives "OTP".
    c.BankCode = c.BankText.left(5).trimmed();
    // A silent run without a matching bank code in the list stores under the source's own
    // code (which the storing step makes sure of), never under an empty one.
    if (c.Silent && c.BankCode.isEmpty() && c.Source >= 0)
        c.BankCode = ZorvantSource(c.Source).Code;
    c.FromDateText = meFromDate->text();
    c.ToDateText = meToDate->text();
    // Every currency of the history list goes in with its tick, ticked or not, in list order.
    for (int i = 0; i < lvConnectDatabase->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvConnectDatabase->topLevelItem(i);
        c.Currencies << TZorvantCurrencyItem{item->text(0), item->checkState(0) == Qt::Checked};
    }
    // Review ticks are passed only for current rates, in the list's row order.
    if (!c.History)
        for (const TReviewRow &row : ListViewRows())
            c.ReviewTicks << row.Ticked;
    return c;
}

void TZorvantMainForm::LoadBanks()
{
    const TZorvantBanksResult result = fSteps.LoadBanks(RunChoices(), *this);
    banks->clear();
    banks->addItems(result.Banks);
    // Leaves no entry chosen, so Next stays off until a source or bank choice selects one.
    banks->setCurrentIndex(-1);
    ReportStepErrors(result);
}

void TZorvantMainForm::LoadCurrencies()
{
    const TZorvantCurrenciesResult result = fSteps.LoadCurrencies(RunChoices(), *this);
    lvConnectDatabase->clear();
    for (const QString &code : result.Codes) {
        auto *item = new QTreeWidgetItem(lvConnectDatabase, {code});
        // Every currency loaded starts ticked, so entering the history page again resets the
        // user's ticks.
        item->setCheckState(0, Qt::Checked);
    }
    ReportStepErrors(result);
}

void TZorvantMainForm::StepLine(TZorvantStepLine line, bool running)
{
    QLabel *image = nullptr;
    QLabel *label = nullptr;
    // Maps the step line to its image and text pair; a line outside the known ranges is ignored.
    if (line == StepConnectDatabase) {
        image = ConnectDatabaseImage;
        label = ConnectDatabaseLabel;
    } else if (line >= StepProcess1 && line <= StepProcess5) {
        image = ProcessImages[line - StepProcess1];
        label = ProcessLabels[line - StepProcess1];
    } else if (line >= StepDatabase1 && line <= StepDatabase5) {
        image = DatabaseImages[line - StepDatabase1];
        label = DatabaseLabels[line - StepDatabase1];
    }
    if (!image)
        return;
    // A running step shows the arrow and bold text; a finished step shows the check mark and
    // normal text.
    image->setPixmap(StepImage(running ? 0 : 1));
    SetBold(label, running);
    // Steps run on the GUI thread, so events are processed here to show the change at once. Input
    // that arrives now is dropped by eventFilter while fInputBlocked is raised.
    QApplication::processEvents();
}

void TZorvantMainForm::ShowMessage(const QString &text, bool warning)
{
    MessageDlgQz(text, warning ? mtWarning : mtError, MsgDlgButtons({mbOK}), 0);
}

void TZorvantMainForm::StoreProgress(int position, int maximum)
{
    // The range is reset when the bar first appears or the maximum changes, and the paint timer is
    // invalidated so the new range is painted at once.
    if (pbDatabaseInsert->isHidden() || maximum != fProgressMaximum) {
        fProgressMaximum = maximum;
        // A range of 0 to 0 would make the bar a busy indicator.
        pbDatabaseInsert->setRange(0, std::max(maximum, 1));
        pbDatabaseInsert->show();
        fProgressPainted.invalidate();
    }
    // Events are processed after a reset, every 80 ms or more, and at the last position. For
    // example, with maximum 200, position 200 is always painted.
    pbDatabaseInsert->setValue(position);
    // The window is repainted now and then: after every rate it would slow the store down.
    if (!fProgressPainted.isValid() || fProgressPainted.elapsed() >= 80 || position >= maximum) {
        QApplication::processEvents();
        fProgressPainted.start();
    }
}

// ---- review list -------------------------------------------------------------------

void TZorvantMainForm::FillListView(const TReviewList &list, bool checkBoxes)
{
    // Columns, captions, widths and alignment come from the list. Each row is its caption followed
    // by its sub-items.
    ListView->clear();
    ListView->setColumnCount(int(list.Columns.size()));
    QStringList captions;
    for (const TReviewColumn &column : list.Columns)
        captions << column.Caption;
    ListView->setHeaderLabels(captions);
    for (int i = 0; i < list.Columns.size(); ++i) {
        ListView->setColumnWidth(i, list.Columns[i].Width);
        ListView->headerItem()->setTextAlignment(
            i, (list.Columns[i].RightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    for (const TReviewRow &row : list.Rows) {
        auto *item = new QTreeWidgetItem(ListView, QStringList{row.Caption} + row.SubItems);
        for (int i = 0; i < list.Columns.size(); ++i)
            if (list.Columns[i].RightAligned)
                item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
        // The tick is also kept in UserRole, so ListViewRows can read it back from a list without
        // check boxes, such as the history list.
        item->setData(0, Qt::UserRole, row.Ticked);
        if (checkBoxes)
            item->setCheckState(0, row.Ticked ? Qt::Checked : Qt::Unchecked);
    }
}

QList<TReviewRow> TZorvantMainForm::ListViewRows() const
{
    QList<TReviewRow> rows;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView->topLevelItem(i);
        TReviewRow row;
        row.Caption = item->text(0);
        for (int c = 1; c < ListView->columnCount(); ++c)
            row.SubItems << item->text(c);
        const QVariant state = item->data(0, Qt::CheckStateRole);
        // Reads the check box when the item has one; otherwise it reads the tick that FillListView
        // stored in UserRole.
        row.Ticked = state.isValid() ? state.toInt() == Qt::Checked : item->data(0, Qt::UserRole).toBool();
        rows << row;
    }
    return rows;
}

void TZorvantMainForm::ShowCurrentRates()
{
    const int source = Source();
    const bool middleOnly = cbOnlyMiddleExchangeRate->isChecked();
    TReviewList list;
    // Source 0 uses the central bank objects, or just the empty columns when the download gave
    // none. Source 1 uses the OTP records with the chosen rate type and the middle-only box. Any
    // other source uses the ECB records.
    if (source == 0) {
        if (fRates.CurrencyObjects)
            list = ReviewCentralBankCurrentRates(*fRates.CurrencyObjects);
        else
            list.Columns = ReviewCurrentColumns(source, middleOnly);
    } else if (source == 1) {
        list = ReviewOTPCurrentRates(fRates.OTPRates, tipus->ItemIndex(), middleOnly);
    } else {
        list = ReviewECBCurrentRates(fRates.ECBRates);
    }
    FillListView(list, true);
}

void TZorvantMainForm::ShowHistoryRates()
{
    const int source = Source();
    const bool middleOnly = cbOnlyMiddleExchangeRate->isChecked();
    TReviewList list;
    if (source == 0) {
        if (fRates.CurrencyObjects)
            list = ReviewCentralBankHistoryRates(*fRates.CurrencyObjects);
        else
            list.Columns = ReviewHistoryColumns(source, middleOnly);
    } else if (source == 1) {
        list = ReviewOTPHistoryRates(fRates.OTPRates, tipus->ItemIndex(), middleOnly);
    } else {
        list = ReviewECBHistoryRates(fRates.ECBHistory);
    }
    // Passes false for check boxes, because history rows are stored as they are and their ticks
    // are not kept.
    FillListView(list, false);
}

// Counts items whose column 0 is checked; items without a check box count as unchecked.
int TZorvantMainForm::CountCheckedItems(const QTreeWidget *list)
{
    int count = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            ++count;
    return count;
}

// ---- page flow -----------------------------------------------------------------------

void TZorvantMainForm::NotebookPageChanged()
{
    const int page = Notebook->currentIndex();
    // Only the three pages whose setup runs a step are set up with input blocked; the others are
    // set up directly.
    if (page != pgHistorySettings && page != pgConnect && page != pgDatabaseInsert) {
        SetUpPage(page);
        return;
    }
    // A click or key made while the page's step ran (and the pages it moved on to were
    // set up) must not act on the buttons those pages enable: what is still waiting when
    // the step is over is let in and dropped. A window-system event may take one pass of
    // the event loop to be read and another to be delivered.
    ++fInputBlocked;
    // The exception is held back so the counter is lowered and the waiting input drained before it
    // is rethrown. Without this, a step that threw would leave the window blocked for good.
    std::exception_ptr raised;
    try {
        SetUpPage(page);
    } catch (...) {
        raised = std::current_exception();
    }
    // Three passes cover an event that needs one pass to be read and another to be delivered.
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    // The counter is nested, not a flag, because a step page's setup shows the next page from
    // within itself (through NextButtonClick), and that page raises it again.
    --fInputBlocked;
    if (raised)
        std::rethrow_exception(raised);
}

bool TZorvantMainForm::IsOwnInput(QObject *watched) const
{
    // Input to the form's own native window counts, as does input to any widget whose top-level
    // window is this form; other top-level windows are let through untouched.
    if (watched == static_cast<QObject *>(windowHandle()))
        return true;
    return watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this;
}

bool TZorvantMainForm::eventFilter(QObject *watched, QEvent *e)
{
    // Only mouse buttons, the wheel and keys are filtered; every other event passes.
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }
    if (!IsOwnInput(watched))
        return false;
    // While a step page is being set up, all input to this window is swallowed.
    if (fInputBlocked > 0)
        return true;
    // The second press of a double click whose first click moved the wizard on belongs
    // to the page it was aimed at: it does not click the next page's button. The window
    // system reports it as a press followed by a double-click event, and a fast step can
    // bring the next page up before it comes: a press within the double-click interval of
    // the press that moved the wizard to another page is dropped with its double-click
    // event and its release. Only window-system input carries the time it was made.
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        // The timestamp is in milliseconds, and a zero time is treated as unknown. For example,
        // with a 400 ms interval, a press at 1000 that moves page 2 on to page 3 makes a press on
        // page 3 at 1250 dropped, while one at 1500 is accepted and becomes the new reference.
        const quint64 time = static_cast<const QInputEvent *>(e)->timestamp();
        const bool doubleClickTime =
            time != 0 && fPressTime != 0 && time >= fPressTime &&
            time - fPressTime < quint64(std::max(QGuiApplication::styleHints()->mouseDoubleClickInterval(), 0));
        // A press is dropped only when the page has changed since the last accepted press and the
        // press came within the interval.
        fDroppingClick = fPressPage != PageIndex() && doubleClickTime;
        if (fDroppingClick)
            return true;
        // Only accepted presses become the reference page and time.
        fPressPage = PageIndex();
        fPressTime = time;
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // A double-click is dropped after a dropped press, or whenever the page differs from that
        // of the last accepted press.
        return fDroppingClick || fPressPage != PageIndex();
    case QEvent::MouseButtonRelease:
        // Drops the release of a dropped press and clears the flag, so the next release passes.
        return std::exchange(fDroppingClick, false);
    default:
        return false;
    }
}

// Back and Next get their defaults for the page before its own case changes them; processing
// events shows the headers and buttons before a step starts.
void TZorvantMainForm::SetUpPage(int page)
{
    BackButton->setEnabled(page > 0);
    NextButton->setEnabled(page < pgErrorFinish);
    QApplication::processEvents();
    const bool history = cbQueryExchangeHistory->isChecked();
    // Decides whether the review ticks are restored and saved for this kind of run.
    const bool ticksKept = ReviewTicksKept(ParamSilent, history);
    switch (page) {
    case pgWelcome:
        TitleLabel->setText(Text("Üdvözli Önt a Quenlor devolan"));
        DescriptionLabel->setText(Text("Adja meg, melyik bank melyik árfolyam-típusát kívánja lekérdezni."));
        break;
    case pgHistorySettings:
        TitleLabel->setText(Text("Devizák kiválasztása"));
        DescriptionLabel->setText(Text("Jelölje ki a frissítendő devizanemeket és a lekérdezés intervallumát."));
        // The currency list is reloaded each time this page is entered.
        LoadCurrencies();
        break;
    case pgConnect: {
        BackButton->setEnabled(false);
        NextButton->setEnabled(false);
        CancelButton->setEnabled(false);
        TitleLabel->setText(Text("Aktuális árfolyamok letöltése a kiválasztott bank szerveréről"));
        DescriptionLabel->setText(Text("A program jelenleg az árfolyamokat kérdezi le a kiválasztott bank "
                                       "szerveréről. Kérjük várjon..."));
        TZorvantStepResult result;
        // Starting from false means an exception leaves Back and Next off.
        result.Ok = false;
        bool returned = false;
        std::exception_ptr raised;
        try {
            // The history box decides between a period's rates and today's rates; both fill the
            // shared fRates.
            result = history ? fSteps.FetchHistoryRates(RunChoices(), fRates, *this)
                             : fSteps.FetchCurrentRates(RunChoices(), fRates, *this);
            returned = true;
            // A history download never enables Back and Next here, even when it succeeds.
            if (history)
                result.Ok = false;
            // Filling the list ends the download: an error here is the download's as well.
            if (history)
                ShowHistoryRates();
            else
                ShowCurrentRates();
            // A zero RateTime leaves the date label as it was (FormCreate clears it).
            if (fRates.RateTime != 0)
                DateTimeLabel->setText(FormatDateTime(QStringLiteral("yyyy. mmmm dd., dddd  -  hh:nn:ss"),
                                                      fRates.RateTime));
        } catch (...) {
            raised = std::current_exception();
            // Marks the run as failed for ExitCode, whatever page it later reaches.
            fStepRaised = true;
            result.Ok = false;
        }
        // Errors are reported only when the fetch returned. When they are, the current page is now
        // the error page, so the NextButtonClick below asks for index 7, which ShowPage ignores.
        if (returned)
            ReportStepErrors(result);
        if (result.Ok) {
            BackButton->setEnabled(true);
            NextButton->setEnabled(true);
        }
        CancelButton->setEnabled(true);
        // Moves on without a click: to the review page, or in a silent run to the store page,
        // whose setup runs inside this call. When the fetch threw, this still happens before the
        // exception is rethrown.
        NextButtonClick();
        if (raised)
            std::rethrow_exception(raised);
        break;
    }
    case pgSettings:
        TitleLabel->setText(Text("Devizák és árfolyamok áttekintése"));
        DescriptionLabel->setText(
            history ? Text("Ezen a képernyőn importálás előtt megtekintheti a program által generált árfolyamokat")
                    : Text("Ezen a képernyőn kiválaszthatja, mely devizákat kívánja importálni a Quenlor Ügyviteli "
                           "Rendszer 2026 alá"));
        cbCreateNonExistsCurrencies->setVisible(!history);
        SettingsInfoLabel->setVisible(!history);
        // The cross-rate box's state is left to ReviewCrossRateBoxEnabled, given the history
        // choice, the number of ticked currencies and the box's present state.
        cbCreateCrossExchanges->setEnabled(ReviewCrossRateBoxEnabled(history, CountCheckedItems(lvConnectDatabase),
                                                                     cbCreateCrossExchanges->isEnabled()));
        // The review page offers no way back.
        BackButton->setEnabled(false);
        // The ticks kept for this source are restored onto the rows and then applied to the check
        // boxes in row order.
        if (ticksKept && Source() >= 0) {
            QList<TReviewRow> rows = ListViewRows();
            fTickStore.Restore(Source(), rows);
            for (int i = 0; i < rows.size(); ++i)
                ListView->topLevelItem(i)->setCheckState(0, rows[i].Ticked ? Qt::Checked : Qt::Unchecked);
        }
        if (ReviewStaleRateWarning(fRates.RatesCurrent, ParamSilent))
            MessageDlgQz(Text(ReviewStaleRateWarningText), mtWarning, MsgDlgButtons({mbOK}), 0);
        break;
    case pgDatabaseInsert: {
        BackButton->setEnabled(false);
        NextButton->setEnabled(false);
        CancelButton->setEnabled(false);
        // Ticks are saved before storing, so the next run of the same source restores them on its
        // review page.
        if (ticksKept && Source() >= 0)
            fTickStore.Save(Source(), ListViewRows());
        TitleLabel->setText(Text("Devizanemek és árfolyamok létrehozás"));
        DescriptionLabel->setText(Text("A program jelenleg a Quenlor Ügyviteli Rendszer 2026-t aktualizálja a "
                                       "kiválasztott árfolyamok létrehozásával. Kis türelmet..."));
        std::exception_ptr raised;
        try {
            // Stores from the same fRates that the download filled and the review showed, with the
            // ticks read by RunChoices.
            const TZorvantStepResult result = history ? fSteps.StoreHistoryRates(RunChoices(), fRates, *this)
                                                      : fSteps.StoreCurrentRates(RunChoices(), fRates, *this);
            ReportStepErrors(result);
        } catch (...) {
            raised = std::current_exception();
            fStepRaised = true;
        }
        // Goes on to the finished page; after reported errors the error page is current, and its
        // next index is ignored.
        NextButtonClick();
        if (raised)
            std::rethrow_exception(raised);
        break;
    }
    case pgFinished:
        TitleLabel->setText(Text("Devizanemek és árfolyamok létrehozása sikeresen megtörtént"));
        DescriptionLabel->setText(Text("A program sikeresen frissítette a Quenlor Ügyviteli Rendszer 2026-t a "
                                       "kiválasztott árfolyamokkal."));
        NextButton->setEnabled(false);
        BackButton->setEnabled(false);
        CancelButton->setText(Text("Kilépés"));
        // A silent run gives no chance to exit by hand: it waits SilentCloseDelay and then closes
        // the window.
        if (ParamSilent) {
            CancelButton->setEnabled(false);
            // The event loop sleeps until the deadline (a nested loop also ends when the
            // application quits; a window closed meanwhile ends the wait).
            const QDeadlineTimer deadline(SilentCloseDelay);
            while (!deadline.hasExpired() && isVisible()) {
                QEventLoop wait;
                // Each nested loop quits at the remaining time; the outer loop checks again,
                // because the nested loop can end early.
                QTimer::singleShot(std::max<qint64>(deadline.remainingTime(), 0), &wait, &QEventLoop::quit);
                wait.exec();
            }
            close();
        } else {
            CancelButton->setEnabled(true);
        }
        break;
    case pgErrorFinish:
        TitleLabel->setText(Text("Devizanemek és árfolyamok létrehozása nem sikerült"));
        DescriptionLabel->setText(Text("A program nem tudta frissíteni a Quenlor Ügyviteli Rendszer 2026-t. Az "
                                       "oko(ka)t a lenti listán láthatja."));
        NextButton->setEnabled(false);
        BackButton->setEnabled(false);
        CancelButton->setText(Text("Kilépés"));
        CancelButton->setEnabled(true);
        // An unattended run ends on the error page once its errors are printed.
        if (fEndOnErrorPage)
            EndUnattendedOnErrorPage();
        break;
    default:
        break;
    }
}

void TZorvantMainForm::SetEndOnErrorPage(bool value)
{
    fEndOnErrorPage = value;
    // When the error page is already showing, its setup has passed, so the ending is started here.
    if (value && PageIndex() == pgErrorFinish)
        EndUnattendedOnErrorPage();
}

// Deferred with a zero timer, so the error list is printed only after the step that showed the
// page has returned. The flag prints it once even when the setter and the page both start the
// ending.
void TZorvantMainForm::EndUnattendedOnErrorPage()
{
    // The entries are complete once the step that showed the page has returned.
    QTimer::singleShot(0, this, [this] {
        if (!fErrorListPrinted) {
            fErrorListPrinted = true;
            // The memo's text goes to standard error in the local 8-bit encoding, flushed before
            // the window closes.
            std::fprintf(stderr, "%s\n", ErrorText().toLocal8Bit().constData());
            std::fflush(stderr);
        }
        close();
    });
}

bool TZorvantMainForm::CheckQuerySettings()
{
    // Each failed check shows an error box, puts focus on the control at fault, and stops at the
    // first failure.
    auto refuse = [this](const char *message, QWidget *control) {
        MessageDlgQz(Text(message), mtError, MsgDlgButtons({mbOK}), 0);
        secureSetFocus(control);
        return false;
    };
    // The checks run in order: at least one ticked currency, two valid dates, one year, a year of
    // 2000 or later, and no day after today.
    if (CountCheckedItems(lvConnectDatabase) == 0)
        return refuse("Legalább egy pénznemet ki kell választania!", lvConnectDatabase);
    TDateTime from = 0, to = 0;
    if (!TryStrToDate(meFromDate->text(), from))
        return refuse("A Lekérdezés kezdőnapja mező érvénytelen dátumot tartalmaz!", meFromDate);
    if (!TryStrToDate(meToDate->text(), to))
        return refuse("A Lekérdezés zárónapja mező érvénytelen dátumot tartalmaz!", meToDate);
    // The period must lie within one year: for example, 2025.12.30 to 2026.01.02 is refused.
    if (YearOf(from) != YearOf(to))
        return refuse("A lekérdezés kezdő és záróéve nem térhet el egymástól!", meFromDate);
    if (YearOf(from) < 2000)
        return refuse("A Lekérdezés kezdőnapja nem lehet 2000. évinél kisebb!", meFromDate);
    if (from > Date() || to > Date())
        return refuse("A lekérdezés kezdő- és végnapja nem lehet a mai napnál későbbi!", meFromDate);
    return true;
}

void TZorvantMainForm::NextButtonClick()
{
    const int page = Notebook->currentIndex();
    // The history page cannot be left forward with invalid settings.
    if (page == pgHistorySettings && !CheckQuerySettings())
        return;
    int next = page + 1;
    if (ParamSilent) {
        TDateTime value = 0;
        // A silent run goes from the welcome page to the download when both dates parse; value is
        // only scratch space here. FormCreate always sets both dates.
        if (page == pgWelcome && TryStrToDate(meFromDate->text(), value) && TryStrToDate(meToDate->text(), value))
            next = pgConnect;
        // A silent run skips the review page and stores straight after the download.
        if (page == pgConnect)
            next = pgDatabaseInsert;
    }
    // Without history, the history page is skipped: from the welcome page, Next goes straight to
    // the download.
    if (!cbQueryExchangeHistory->isChecked() && next == pgHistorySettings)
        next = pgConnect;
    ShowPage(next);
}

// Back from page 0 asks for -1, which ShowPage ignores.
void TZorvantMainForm::BackButtonClick() { ShowPage(Notebook->currentIndex() - 1); }

void TZorvantMainForm::CancelButtonClick() { close(); }

// The form's own activation handler runs after the base class's, inside GuardEvent.
void TZorvantMainForm::Activate()
{
    TqzForm::Activate();
    GuardEvent([this] { FormActivate(); }, this);
}

// The timer defers FormActivate until the event loop runs. If activation comes as well,
// FirstActivate makes the later of the two calls do nothing.
void TZorvantMainForm::showEvent(QShowEvent *e)
{
    TqzForm::showEvent(e);
    // Without a window manager (a virtual display) the window may never be activated:
    // the first show starts a silent run as well, once the event loop runs.
    if (FirstActivate)
        QTimer::singleShot(0, this, [this] { GuardEvent([this] { FormActivate(); }, this); });
}

void TZorvantMainForm::FormActivate()
{
    if (!FirstActivate)
        return;
    // Clears the flag first, so a run is started at most once; a silent run then goes straight to
    // the download page, unless errors are already listed.
    FirstActivate = false;
    // A run that already ended on the error page (no database) does not go on.
    if (ParamSilent && fErrorCount == 0)
        ShowPage(pgConnect);
}
